/*
 * Applies the foosball purchases. Both levels are loaded in Start, held in fields and changed only
 * in the delayed part of UpgradeWithKey; SaveData then copies them to the `upgrades` map and the
 * slots. Places reach the table through the seat overrides, while the level is written to it
 * directly.
 */
#include "upgrades/FoosballUpgrade.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "rooms/FoosballController.h"

NC_REGISTER(FoosballUpgrade, SeatUpgradable) {
  b.Field("foosballController", &FoosballUpgrade::foosballController);
  b.Field("capacityLevel", &FoosballUpgrade::capacityLevel);
  b.Field("foosballLevel", &FoosballUpgrade::foosballLevel);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const FoosballUpgrade&>(c).foosballController) error("foosballController", "no foosball table to upgrade");
  });
}

bool FoosballUpgrade::SlotType(size_t slot, UpgradeType& type) const {
  if (slot > 1) return false;
  type = slot == 0 ? UpgradeType::FoosballCapacity : UpgradeType::FoosballLevel;
  return true;
}

void FoosballUpgrade::AddSeat(Transform& seat) {
  if (FoosballController* room = foosballController.Get()) room->AddSitPoint(seat);
}

void FoosballUpgrade::ReserveSeats(size_t places) {
  if (FoosballController* room = foosballController.Get()) room->ReservePlaces(places);
}

int32_t FoosballUpgrade::RoomSeatCount() const {
  FoosballController* room = foosballController.Get();
  // Counts the places the table holds now rather than deriving them from capacityLevel; 0 without
  // a table.
  return room ? int32_t(room->waitPoints.size()) : 0;
}

void FoosballUpgrade::Start() {
  LoadData();
  upgrades[UpgradeType::FoosballCapacity] = capacityLevel;
  upgrades[UpgradeType::FoosballLevel] = foosballLevel;
}

void FoosballUpgrade::LoadData() {
  LoadSlot(0, capacityLevel);
  OpenSeats(capacityLevel);
  LoadSlot(1, foosballLevel);
  // Set whatever LoadSlot returned, so the table starts from this component's level and not from
  // its own.
  if (FoosballController* room = foosballController.Get()) room->level = foosballLevel;
  ReplayActions(1, foosballLevel);
}

void FoosballUpgrade::SaveData() {
  upgrades[UpgradeType::FoosballCapacity] = capacityLevel;
  upgrades[UpgradeType::FoosballLevel] = foosballLevel;
  WriteSlots(capacityLevel, foosballLevel);
}

void FoosballUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  if (upgradeType != UpgradeType::FoosballCapacity && upgradeType != UpgradeType::FoosballLevel) return;
  OnUpgrade();
  // The type is captured by value because the parameter is gone once this method returns.
  AfterLevelStepDelay([this, upgradeType] {
    if (upgradeType == UpgradeType::FoosballLevel) {
      ++foosballLevel;
      FoosballController* room = foosballController.Get();
      if (room) room->level = foosballLevel;
      if (room) PlayParticleAt(room->transform().position());
      // The save comes after the increment, so level 2 is stored as 3, and the action below also
      // gets 3.
      SaveData();
      ApplyUpgradeAction(1, foosballLevel);
    } else {
      Vec3 at;
      // When no place opens, nothing is saved; when one does, there is an effect but no designer
      // action, unlike a level step.
      if (!OpenNextSeat(capacityLevel, at)) return;
      PlayParticleAt(at);
      SaveData();
    }
  });
}
