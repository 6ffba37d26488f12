// The dance-ticket machine's upgrades, as the chip machine's: DanceTicketCapacity adds a
// place to its token stack, DanceTicketLevel takes 0.1 s off its production time. Slots:
// 0 stackLevel, 1 productionLevel. Designer actions: kind 1 at each production level.
#pragma once
#include <cstdint>

#include "upgrades/Upgradable.h"

class DanceTicketBase;

class DanceTicketUpgrade : public Upgradable {
  NC_CLASS(DanceTicketUpgrade)
 public:
  Ref<DanceTicketBase> danceTicketBase;
  int32_t stackLevel = 0;
  int32_t productionLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {UpgradeType::DanceTicketCapacity, UpgradeType::DanceTicketLevel}; }
  bool SlotType(size_t slot, UpgradeType& type) const override {
    if (slot > 1) return false;
    type = slot == 0 ? UpgradeType::DanceTicketCapacity : UpgradeType::DanceTicketLevel;
    return true;
  }
};
