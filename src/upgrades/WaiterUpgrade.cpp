/*
 * Offers, loads, raises and saves the speed level of one waiter. SpeedType maps the kind of waiter
 * to its upgrade type, and the offer, the save slot and the purchase filter all rely on it. The
 * level lives in moveSpeedLevel, with a copy in `upgrades` that Start and SaveData bring up to
 * date.
 */
#include "upgrades/WaiterUpgrade.h"

#include "staff/WaiterAnimationController.h"
#include "staff/WaiterCarry.h"
#include "staff/WaiterMoveController.h"

NC_REGISTER(WaiterUpgrade, Upgradable) {
  b.Field("playerCarrier", &WaiterUpgrade::playerCarrier);
  b.Field("waiterMoveController", &WaiterUpgrade::waiterMoveController);
  b.Field("waiterAnimationController", &WaiterUpgrade::waiterAnimationController);
  b.Field("waiterType", &WaiterUpgrade::waiterType);
  b.Field("carrySizeLevel", &WaiterUpgrade::carrySizeLevel);
  b.Field("moveSpeedLevel", &WaiterUpgrade::moveSpeedLevel);
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const WaiterUpgrade&>(c);
    if (!u.waiterMoveController) error("waiterMoveController", "no mover: the speed upgrade would change nothing");
    if (u.OfferedTypes().empty()) error("waiterType", "this kind of waiter has no speed upgrade");
  });
}

// Writes `type` only when it returns true; callers pass an uninitialized variable and must test
// the result before reading it.
bool WaiterUpgrade::SpeedType(UpgradeType& type) const {
  switch (waiterType) {
    case WaiterType::Drink: type = UpgradeType::DrinkWaiterSpeed; return true;
    case WaiterType::Chip: type = UpgradeType::ChipWaiterSpeed; return true;
    case WaiterType::Ticket: type = UpgradeType::TicketWaiterSpeed; return true;
  }
  return false;
}

std::vector<UpgradeType> WaiterUpgrade::OfferedTypes() const {
  UpgradeType t;
  if (!SpeedType(t)) return {};
  return {t};
}

// Slot 0, the carry size, belongs to no type.
bool WaiterUpgrade::SlotType(size_t slot, UpgradeType& type) const { return slot == 1 && SpeedType(type); }

void WaiterUpgrade::Start() {
  // Loaded before the entry is made, so that `upgrades` starts from the saved level.
  LoadData();
  UpgradeType t;
  if (SpeedType(t)) upgrades[t] = moveSpeedLevel;
}

void WaiterUpgrade::LoadData() {
  if (LoadSlot(0, carrySizeLevel))
    if (WaiterCarry* c = playerCarrier.Get()) c->UpdateCarrySize(carrySizeLevel);
  if (LoadSlot(1, moveSpeedLevel))
    if (WaiterMoveController* m = waiterMoveController.Get()) m->UpdateMoveSpeed(moveSpeedLevel);
}

void WaiterUpgrade::SaveData() {
  UpgradeType t;
  if (SpeedType(t)) upgrades[t] = moveSpeedLevel;
  WriteSlots(carrySizeLevel, moveSpeedLevel);
}

void WaiterUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  UpgradeType t;
  // Purchases of other types arrive here too and are dropped.
  if (!SpeedType(t) || upgradeType != t) return;
  OnUpgrade();
  AfterLevelStepDelay([this] {
    // Raised first, since the steps below read the new value: going from 2 to 3, the mover, the
    // `upgrades` entry and the save all get 3.
    ++moveSpeedLevel;
    if (WaiterMoveController* m = waiterMoveController.Get()) m->UpdateMoveSpeed(moveSpeedLevel);
    if (WaiterAnimationController* a = waiterAnimationController.Get()) a->UpgradeAnim();
    PlayParticle();
    SaveData();
  });
}
