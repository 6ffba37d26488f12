// The chip machine's upgrades: GameTicketCapacity and GameTicketLevel, as every token
// machine's (see TokenMachineUpgrade).
#pragma once
#include "upgrades/TokenMachineUpgrade.h"

class GameTicketBase;

class GameTicketUpgrade : public TokenMachineUpgrade {
  NC_CLASS(GameTicketUpgrade)
 public:
  Ref<GameTicketBase> gameTicketBase;

 protected:
  GameTicketBase* Machine() const override;
  UpgradeType CapacityType() const override { return UpgradeType::GameTicketCapacity; }
  UpgradeType LevelType() const override { return UpgradeType::GameTicketLevel; }
};
