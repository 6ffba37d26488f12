// The chip machine's upgrades, with the bar's formulas: GameTicketCapacity adds a place
// to its token stack, GameTicketLevel takes 0.1 s off its production time. The level step
// comes 0.75 s after the purchase. Slots: 0 stackLevel, 1 productionLevel. Designer
// actions: kind 1 at each production level (replayed at load).
#pragma once
#include <cstdint>

#include "upgrades/Upgradable.h"

class GameTicketBase;

class GameTicketUpgrade : public Upgradable {
  NC_CLASS(GameTicketUpgrade)
 public:
  Ref<GameTicketBase> gameTicketBase;
  int32_t stackLevel = 0;
  int32_t productionLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {UpgradeType::GameTicketCapacity, UpgradeType::GameTicketLevel}; }
  bool SlotType(size_t slot, UpgradeType& type) const override {
    if (slot > 1) return false;
    type = slot == 0 ? UpgradeType::GameTicketCapacity : UpgradeType::GameTicketLevel;
    return true;
  }
};
