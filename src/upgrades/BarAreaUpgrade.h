// A bar's upgrades, chosen by the drink its bartender makes: beer BarArea*, wine
// VineArea*, cocktail CocktailArea*. Capacity adds one place to the counter's stack, level
// takes 0.1 s off the bartender's production time. Slots: 0 stackLevel, 1 productionLevel.
// Designer actions: kind 1 at each production level (replayed at load).
#pragma once
#include <cstdint>

#include "upgrades/Upgradable.h"

class BarController;

class BarAreaUpgrade : public Upgradable {
  NC_CLASS(BarAreaUpgrade)
 public:
  Ref<BarController> barController;
  int32_t stackLevel = 0;
  int32_t productionLevel = 0;

  void Awake() override;
  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override;
  bool SlotType(size_t slot, UpgradeType& type) const override;

 private:
  // The bar's two types; false for a drink that has none.
  bool Types(UpgradeType& capacity, UpgradeType& level) const;
};
