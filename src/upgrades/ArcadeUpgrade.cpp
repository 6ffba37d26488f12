/*
 * Turns arcade purchases into room changes and keeps the serialized fields, the `upgrades` map and
 * the saved slots in step. Start loads the slots and then fills the map; UpgradeWithKey raises a
 * level, passes it on and ends in SaveData. The seat overrides forward to the room, and do nothing
 * or return 0 when no room is set.
 */
#include "upgrades/ArcadeUpgrade.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "rooms/GameRoomController.h"

NC_REGISTER(ArcadeUpgrade, SeatUpgradable) {
  b.Field("gameRoomController", &ArcadeUpgrade::gameRoomController);
  b.Field("capacityLevel", &ArcadeUpgrade::capacityLevel);
  b.Field("gameRoomLevel", &ArcadeUpgrade::gameRoomLevel);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const ArcadeUpgrade&>(c).gameRoomController) error("gameRoomController", "no game room to upgrade");
  });
}

bool ArcadeUpgrade::SlotType(size_t slot, UpgradeType& type) const {
  // Only slots 0 and 1 have a type; from slot 2 up `type` is left untouched.
  if (slot > 1) return false;
  type = slot == 0 ? UpgradeType::ArcadeCapacity : UpgradeType::ArcadeLevel;
  return true;
}

void ArcadeUpgrade::AddSeat(Transform& seat) {
  if (GameRoomController* room = gameRoomController.Get()) room->AddSitPoint(seat);
}

void ArcadeUpgrade::ReserveSeats(size_t places) {
  if (GameRoomController* room = gameRoomController.Get()) room->ReservePlaces(places);
}

int32_t ArcadeUpgrade::RoomSeatCount() const {
  GameRoomController* room = gameRoomController.Get();
  return room ? int32_t(room->waitPoints.size()) : 0;
}

void ArcadeUpgrade::Start() {
  // Loads first, since the map takes copies: a field at 0 that loads as 3 must enter the map as 3.
  LoadData();
  upgrades[UpgradeType::ArcadeCapacity] = capacityLevel;
  upgrades[UpgradeType::ArcadeLevel] = gameRoomLevel;
}

void ArcadeUpgrade::LoadData() {
  LoadSlot(0, capacityLevel);
  OpenSeats(capacityLevel);
  LoadSlot(1, gameRoomLevel);
  if (GameRoomController* room = gameRoomController.Get()) room->level = gameRoomLevel;
  ReplayActions(1, gameRoomLevel);
}

void ArcadeUpgrade::SaveData() {
  upgrades[UpgradeType::ArcadeCapacity] = capacityLevel;
  upgrades[UpgradeType::ArcadeLevel] = gameRoomLevel;
  WriteSlots(capacityLevel, gameRoomLevel);
}

void ArcadeUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  if (upgradeType == UpgradeType::ArcadeLevel) {
    OnUpgrade();
    ++gameRoomLevel;
    GameRoomController* room = gameRoomController.Get();
    if (room) {
      room->level = gameRoomLevel;
      PlayParticleAt(room->transform().position());
    }
    ApplyUpgradeAction(1, gameRoomLevel);
    SaveData();
  } else if (upgradeType == UpgradeType::ArcadeCapacity) {
    OnUpgrade();
    Vec3 at;
    // The level goes to OpenNextSeat and isn't incremented here; on false the effect, the action
    // and the save are all skipped.
    if (!OpenNextSeat(capacityLevel, at)) return;
    PlayParticleAt(at);
    ApplyUpgradeAction(2, capacityLevel);
    SaveData();
  }
}
