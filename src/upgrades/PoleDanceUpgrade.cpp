/*
 * Connects the pole-dance stage's two purchasable levels to its room controller. Loading opens the
 * seats already bought and hands the dancer level to the room. A purchase starts the camera tour
 * at once and changes the level in a delayed step, which then saves. The seat overrides only
 * forward to the room, while the base class decides which seat opens and when.
 */
#include "upgrades/PoleDanceUpgrade.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "rooms/PoleDanceController.h"

NC_REGISTER(PoleDanceUpgrade, SeatUpgradable) {
  b.Field("poleDanceController", &PoleDanceUpgrade::poleDanceController);
  b.Field("capacityLevel", &PoleDanceUpgrade::capacityLevel);
  b.Field("dancerLevel", &PoleDanceUpgrade::dancerLevel);
  b.Field("dancer", &PoleDanceUpgrade::dancer);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const PoleDanceUpgrade&>(c).poleDanceController) error("poleDanceController", "no pole-dance stage to upgrade");
  });
}

bool PoleDanceUpgrade::SlotType(size_t slot, UpgradeType& type) const {
  if (slot > 1) return false;
  type = slot == 0 ? UpgradeType::PoleDanceCapacity : UpgradeType::PoleDancerLevel;
  return true;
}

void PoleDanceUpgrade::AddSeat(Transform& seat) {
  if (PoleDanceController* room = poleDanceController.Get()) room->AddSitPoint(seat);
}

void PoleDanceUpgrade::ReserveSeats(size_t places) {
  if (PoleDanceController* room = poleDanceController.Get()) room->ReservePlaces(places);
}

int32_t PoleDanceUpgrade::RoomSeatCount() const {
  PoleDanceController* room = poleDanceController.Get();
  return room ? int32_t(room->customerSits.size()) : 0;
}

void PoleDanceUpgrade::Start() {
  // Loading comes first, so the dictionary is filled with the restored levels and not the content
  // ones.
  LoadData();
  upgrades[UpgradeType::PoleDanceCapacity] = capacityLevel;
  upgrades[UpgradeType::PoleDancerLevel] = dancerLevel;
}

void PoleDanceUpgrade::LoadData() {
  LoadSlot(0, capacityLevel);
  OpenSeats(capacityLevel);
  LoadSlot(1, dancerLevel);
  // The result of LoadSlot is not consulted here, so the room also receives the content's starting
  // level when the slot was only just seeded.
  if (PoleDanceController* room = poleDanceController.Get()) room->dancerLevel = dancerLevel;
  ReplayActions(1, dancerLevel);
}

void PoleDanceUpgrade::SaveData() {
  upgrades[UpgradeType::PoleDanceCapacity] = capacityLevel;
  upgrades[UpgradeType::PoleDancerLevel] = dancerLevel;
  WriteSlots(capacityLevel, dancerLevel);
}

void PoleDanceUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  // Returns before OnUpgrade, so a foreign type neither starts a tour nor blocks input.
  if (upgradeType != UpgradeType::PoleDanceCapacity && upgradeType != UpgradeType::PoleDancerLevel) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    if (upgradeType == UpgradeType::PoleDancerLevel) {
      ++dancerLevel;
      PoleDanceController* room = poleDanceController.Get();
      if (room) room->dancerLevel = dancerLevel;
      if (Transform* d = dancer.Get()) PlayParticleAt(d->position());
      else if (room) PlayParticleAt(room->transform().position());
      SaveData();
      ApplyUpgradeAction(1, dancerLevel);
    } else {
      Vec3 at;
      // With capacityLevel at 2 this raises it to 3 and opens sitPoints[2]; when there is no such
      // seat, the step ends before the effect and the save.
      if (!OpenNextSeat(capacityLevel, at)) return;
      PlayParticleAt(at);
      SaveData();
    }
  });
}
