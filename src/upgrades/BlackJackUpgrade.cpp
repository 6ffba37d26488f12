/*
 * Carries out the blackjack table's two purchases. Start reads the slots into the fields and
 * pushes the level to the table before mirroring both in `upgrades`. A purchase is split in two:
 * OnUpgrade runs at once, while the level change, effect and save wait in the AfterLevelStepDelay
 * callback, so until then the fields hold the old levels.
 */
#include "upgrades/BlackJackUpgrade.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "rooms/BlackJackController.h"

NC_REGISTER(BlackJackUpgrade, SeatUpgradable) {
  b.Field("blackJackController", &BlackJackUpgrade::blackJackController);
  b.Field("capacityLevel", &BlackJackUpgrade::capacityLevel);
  b.Field("blackJackLevel", &BlackJackUpgrade::blackJackLevel);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const BlackJackUpgrade&>(c).blackJackController) error("blackJackController", "no blackjack table to upgrade");
  });
}

bool BlackJackUpgrade::SlotType(size_t slot, UpgradeType& type) const {
  if (slot > 1) return false;
  type = slot == 0 ? UpgradeType::BlackjackCapacity : UpgradeType::BlackjackLevel;
  return true;
}

void BlackJackUpgrade::AddSeat(Transform& seat) {
  if (BlackJackController* room = blackJackController.Get()) room->AddSitPoint(seat);
}

void BlackJackUpgrade::ReserveSeats(size_t places) {
  if (BlackJackController* room = blackJackController.Get()) room->ReservePlaces(places);
}

int32_t BlackJackUpgrade::RoomSeatCount() const {
  BlackJackController* room = blackJackController.Get();
  return room ? int32_t(room->waitPoints.size()) : 0;
}

void BlackJackUpgrade::Start() {
  LoadData();
  upgrades[UpgradeType::BlackjackCapacity] = capacityLevel;
  upgrades[UpgradeType::BlackjackLevel] = blackJackLevel;
}

void BlackJackUpgrade::LoadData() {
  LoadSlot(0, capacityLevel);
  // Needs the loaded capacity, so it must follow slot 0; run earlier, it would open seats for the
  // content's value.
  OpenSeats(capacityLevel);
  LoadSlot(1, blackJackLevel);
  if (BlackJackController* room = blackJackController.Get()) room->level = blackJackLevel;
  ReplayActions(1, blackJackLevel);
}

void BlackJackUpgrade::SaveData() {
  upgrades[UpgradeType::BlackjackCapacity] = capacityLevel;
  upgrades[UpgradeType::BlackjackLevel] = blackJackLevel;
  WriteSlots(capacityLevel, blackJackLevel);
}

void BlackJackUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  // Rejects other types before OnUpgrade; past this line the callback's else branch can only mean
  // BlackjackCapacity.
  if (upgradeType != UpgradeType::BlackjackCapacity && upgradeType != UpgradeType::BlackjackLevel) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    if (upgradeType == UpgradeType::BlackjackLevel) {
      ++blackJackLevel;
      BlackJackController* room = blackJackController.Get();
      if (room) room->level = blackJackLevel;
      if (room) PlayParticleAt(room->transform().position());
      // Saved before the designer action, so SaveData has run by the time the action does. When
      // level 1 becomes 2, the table, the slot and the action all get 2.
      SaveData();
      ApplyUpgradeAction(1, blackJackLevel);
    } else {
      Vec3 at;
      // False ends the step with no effect and no save.
      if (!OpenNextSeat(capacityLevel, at)) return;
      PlayParticleAt(at);
      SaveData();
    }
  });
}
