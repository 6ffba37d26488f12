// The dance-ticket machine's upgrades: DanceTicketCapacity and DanceTicketLevel, as every token
// machine's (see TokenMachineUpgrade).
#pragma once
#include "upgrades/TokenMachineUpgrade.h"

class DanceTicketBase;

class DanceTicketUpgrade : public TokenMachineUpgrade {
  NC_CLASS(DanceTicketUpgrade)
 public:
  Ref<DanceTicketBase> danceTicketBase;

 protected:
  GameTicketBase* Machine() const override;
  UpgradeType CapacityType() const override { return UpgradeType::DanceTicketCapacity; }
  UpgradeType LevelType() const override { return UpgradeType::DanceTicketLevel; }
};
