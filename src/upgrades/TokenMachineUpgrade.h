// What the chip and dance-ticket machines' upgrades share, with the bar's formulas: the
// capacity type adds a place to the machine's token stack, the level type takes 0.1 s off
// its production time. The level step comes 0.75 s after the purchase. Slots: 0 stackLevel,
// 1 productionLevel. Designer actions: kind 1 at each production level (replayed at load).
#pragma once
#include <cstdint>

#include "upgrades/Upgradable.h"

class GameTicketBase;

class TokenMachineUpgrade : public Upgradable {
  NC_CLASS(TokenMachineUpgrade)
 public:
  int32_t stackLevel = 0;
  int32_t productionLevel = 0;

  void Awake() override;
  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {CapacityType(), LevelType()}; }
  bool SlotType(size_t slot, UpgradeType& type) const override {
    if (slot > 1) return false;
    type = slot == 0 ? CapacityType() : LevelType();
    return true;
  }

 protected:
  virtual GameTicketBase* Machine() const = 0;
  virtual UpgradeType CapacityType() const = 0;
  virtual UpgradeType LevelType() const = 0;
};
