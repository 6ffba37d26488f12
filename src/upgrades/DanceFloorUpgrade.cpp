/*
 * Applies dance floor purchases: waiting places through the seat base class, the floor level
 * straight into the controller. Action kinds run one ahead of the slots: slot 0 goes with kind 1
 * and slot 1 with kind 2, unlike the arcade, blackjack and foosball upgrades, where kind 1 follows
 * the level. A third level is loaded but isn't offered, put in the map or passed to WriteSlots.
 */
#include "upgrades/DanceFloorUpgrade.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "rooms/DanceFloorController.h"

NC_REGISTER(DanceFloorUpgrade, SeatUpgradable) {
  b.Field("danceFloorController", &DanceFloorUpgrade::danceFloorController);
  b.Field("waitAreaCapacityLevel", &DanceFloorUpgrade::waitAreaCapacityLevel);
  b.Field("danceAreaLevel", &DanceFloorUpgrade::danceAreaLevel);
  b.Field("danceAreaCapacityLevel", &DanceFloorUpgrade::danceAreaCapacityLevel);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const DanceFloorUpgrade&>(c).danceFloorController) error("danceFloorController", "no dance floor to upgrade");
  });
}

bool DanceFloorUpgrade::SlotType(size_t slot, UpgradeType& type) const {
  // Slot 2 is loaded below but has no upgrade type, so it is refused like an unknown slot.
  if (slot > 1) return false;
  type = slot == 0 ? UpgradeType::DanceAreaCapacity : UpgradeType::DanceAreaLevel;
  return true;
}

void DanceFloorUpgrade::AddSeat(Transform& seat) {
  if (DanceFloorController* floor = danceFloorController.Get()) floor->AddSitPoint(seat);
}

void DanceFloorUpgrade::ReserveSeats(size_t places) {
  if (DanceFloorController* room = danceFloorController.Get()) room->ReservePlaces(places);
}

int32_t DanceFloorUpgrade::RoomSeatCount() const {
  DanceFloorController* floor = danceFloorController.Get();
  return floor ? int32_t(floor->waitPoints.size()) : 0;
}

void DanceFloorUpgrade::Start() {
  LoadData();
  upgrades[UpgradeType::DanceAreaCapacity] = waitAreaCapacityLevel;
  upgrades[UpgradeType::DanceAreaLevel] = danceAreaLevel;
}

void DanceFloorUpgrade::LoadData() {
  LoadSlot(0, waitAreaCapacityLevel);
  OpenSeats(waitAreaCapacityLevel);
  LoadSlot(1, danceAreaLevel);
  // No method here changes this level once it is loaded.
  LoadSlot(2, danceAreaCapacityLevel);
  if (DanceFloorController* floor = danceFloorController.Get()) floor->level = danceAreaLevel;
  // The kinds must match those in UpgradeWithKey: with 2 places and floor level 1, kind 1 is
  // replayed with 2 and kind 2 with 1.
  ReplayActions(1, waitAreaCapacityLevel);
  ReplayActions(2, danceAreaLevel);
}

void DanceFloorUpgrade::SaveData() {
  upgrades[UpgradeType::DanceAreaCapacity] = waitAreaCapacityLevel;
  upgrades[UpgradeType::DanceAreaLevel] = danceAreaLevel;
  WriteSlots(waitAreaCapacityLevel, danceAreaLevel);
}

void DanceFloorUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  if (upgradeType != UpgradeType::DanceAreaCapacity && upgradeType != UpgradeType::DanceAreaLevel) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    if (upgradeType == UpgradeType::DanceAreaLevel) {
      ++danceAreaLevel;
      DanceFloorController* floor = danceFloorController.Get();
      // Without a floor the level still rises and is saved; only the push and the effect are
      // skipped.
      if (floor) {
        floor->level = danceAreaLevel;
        PlayParticleAt(floor->transform().position());
      }
      SaveData();
      ApplyUpgradeAction(2, danceAreaLevel);
    } else {
      Vec3 at;
      // False leaves before the save, and no kind 1 action runs.
      if (!OpenNextSeat(waitAreaCapacityLevel, at)) return;
      PlayParticleAt(at);
      SaveData();
      ApplyUpgradeAction(1, waitAreaCapacityLevel);
    }
  });
}
