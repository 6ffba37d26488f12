/*
 * Applies stack and production purchases to one bar. Types derives the pair of upgrade types from
 * the bartender's drink, and the offers, slot types, map keys and purchase check all go through
 * it, so changing the drink changes them together. The levels live in two fields, which LoadData
 * fills from the slots and SaveData writes back along with the `upgrades` map.
 */
#include "upgrades/BarAreaUpgrade.h"

#include "collectables/Collectable.h"
#include "collectables/CollectPoint.h"
#include "platform/core/GameObject.h"
#include "production/BarController.h"
#include "production/BartenderController.h"

NC_REGISTER(BarAreaUpgrade, Upgradable) {
  b.Field("barController", &BarAreaUpgrade::barController);
  b.Field("stackLevel", &BarAreaUpgrade::stackLevel);
  b.Field("productionLevel", &BarAreaUpgrade::productionLevel);
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const BarAreaUpgrade&>(c);
    // An else, because OfferedTypes is also empty without a bar and one mistake would be reported
    // twice.
    if (!u.barController) error("barController", "no bar to upgrade");
    else if (u.OfferedTypes().empty()) error("barController", "the bar's bartender makes no drink that has upgrades (beer, wine or cocktail)");
  });
}

bool BarAreaUpgrade::Types(UpgradeType& capacity, UpgradeType& level) const {
  BarController* bar = barController.Get();
  BartenderController* b = bar ? bar->bartenderController.Get() : nullptr;
  // False leaves both outputs unset, and callers declare them uninitialized, so they must test the
  // result before reading either.
  if (!b) return false;
  switch (b->produceItem) {
    case CollectableType::Beer: capacity = UpgradeType::BarAreaCapacity, level = UpgradeType::BarAreaLevel; return true;
    case CollectableType::Vine: capacity = UpgradeType::VineAreaCapacity, level = UpgradeType::VineAreaLevel; return true;
    case CollectableType::Cocktail:
      capacity = UpgradeType::CocktailAreaCapacity, level = UpgradeType::CocktailAreaLevel;
      return true;
    default: return false;
  }
}

std::vector<UpgradeType> BarAreaUpgrade::OfferedTypes() const {
  UpgradeType c, l;
  if (!Types(c, l)) return {};
  return {c, l};
}

bool BarAreaUpgrade::SlotType(size_t slot, UpgradeType& type) const {
  UpgradeType c, l;
  if (slot > 1 || !Types(c, l)) return false;
  type = slot == 0 ? c : l;
  return true;
}

// The counter takes the room of its last capacity level with the building.
void BarAreaUpgrade::Awake() {
  Upgradable::Awake();
  BarController* bar = barController.Get();
  CollectPoint* cp = bar ? bar->collectPoint.Get() : nullptr;
  UpgradeType c, l;
  if (cp && Types(c, l)) cp->ReserveRaises(MaxLevelOf(c));
}

void BarAreaUpgrade::Start() {
  LoadData();
  UpgradeType c, l;
  if (!Types(c, l)) return;  // offers nothing, so no purchase reaches it
  upgrades[c] = stackLevel;
  upgrades[l] = productionLevel;
}

void BarAreaUpgrade::LoadData() {
  BarController* bar = barController.Get();
  // The bar is given the whole level, not a step, and only when LoadSlot returns true.
  if (LoadSlot(0, stackLevel) && bar) bar->UpdateStackSize(stackLevel);
  if (LoadSlot(1, productionLevel) && bar) bar->UpdateProductionSpeed(productionLevel);
  ReplayActions(1, productionLevel);
}

void BarAreaUpgrade::SaveData() {
  UpgradeType c, l;
  if (Types(c, l)) {
    upgrades[c] = stackLevel;
    upgrades[l] = productionLevel;
  }
  // Slots are written even when the drink has no types; only the map needs them as keys.
  WriteSlots(stackLevel, productionLevel);
}

void BarAreaUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  UpgradeType c, l;
  // Checked before OnUpgrade, so a key that isn't this bar's, such as VineAreaCapacity on a beer
  // bar, has no effect.
  if (!Types(c, l) || (upgradeType != c && upgradeType != l)) return;
  OnUpgrade();
  // Decided now, so the delayed step doesn't depend on the drink staying the same. With stackLevel
  // 2, a capacity purchase makes it 3, passes 3 to the bar and saves 3.
  bool capacity = upgradeType == c;
  AfterLevelStepDelay([this, capacity] {
    BarController* bar = barController.Get();
    if (capacity) {
      ++stackLevel;
      if (bar) bar->UpdateStackSize(stackLevel);
      PlayParticle();
      SaveData();
    } else {
      ++productionLevel;
      if (bar) bar->UpdateProductionSpeed(productionLevel);
      PlayParticle();
      SaveData();
      ApplyUpgradeAction(1, productionLevel);
    }
  });
}
