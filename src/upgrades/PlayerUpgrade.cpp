/*
 * Applies carry size and move speed purchases to the player's components. Awake reserves carry
 * room up to the highest capacity level, Start loads the saved levels and mirrors them in
 * `upgrades`, and a purchase raises one field after the delay, passes on the whole level and
 * saves. A missing component is skipped, but its level still counts up.
 */
#include "upgrades/PlayerUpgrade.h"

#include "collectables/PlayerCarrier.h"
#include "player/PlayerAnimationController.h"
#include "player/PlayerController.h"

NC_REGISTER(PlayerUpgrade, Upgradable) {
  b.Field("playerCarrier", &PlayerUpgrade::playerCarrier);
  b.Field("playerController", &PlayerUpgrade::playerController);
  b.Field("playerAnimationController", &PlayerUpgrade::playerAnimationController);
  b.Field("carrySizeLevel", &PlayerUpgrade::carrySizeLevel);
  b.Field("moveSpeedLevel", &PlayerUpgrade::moveSpeedLevel);
  // The animation controller isn't checked: without it a purchase still takes effect, just with no
  // UpgradeAnim.
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const PlayerUpgrade&>(c);
    if (!u.playerCarrier) error("playerCarrier", "no carrier: PlayerCapacity would change nothing");
    if (!u.playerController) error("playerController", "no player controller: PlayerSpeed would change nothing");
  });
}

void PlayerUpgrade::Awake() {
  Upgradable::Awake();
  if (PlayerCarrier* c = playerCarrier.Get()) c->ReserveCarryLevels(MaxLevelOf(UpgradeType::PlayerCapacity));
}

void PlayerUpgrade::Start() {
  LoadData();
  upgrades[UpgradeType::PlayerCapacity] = carrySizeLevel;
  upgrades[UpgradeType::PlayerSpeed] = moveSpeedLevel;
}

void PlayerUpgrade::LoadData() {
  // The carrier is updated only when LoadSlot returns true; otherwise this method leaves it as it
  // was set up. Speed works the same way.
  if (LoadSlot(0, carrySizeLevel))
    if (PlayerCarrier* c = playerCarrier.Get()) c->UpdateCarrySize(carrySizeLevel);
  if (LoadSlot(1, moveSpeedLevel))
    if (PlayerController* p = playerController.Get()) p->UpdateMoveSpeed(moveSpeedLevel);
}

void PlayerUpgrade::SaveData() {
  upgrades[UpgradeType::PlayerCapacity] = carrySizeLevel;
  upgrades[UpgradeType::PlayerSpeed] = moveSpeedLevel;
  WriteSlots(carrySizeLevel, moveSpeedLevel);
}

void PlayerUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  // Needed because the callback's else treats whatever isn't PlayerCapacity as speed.
  if (upgradeType != UpgradeType::PlayerCapacity && upgradeType != UpgradeType::PlayerSpeed) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    if (upgradeType == UpgradeType::PlayerCapacity) {
      ++carrySizeLevel;
      if (PlayerCarrier* c = playerCarrier.Get()) c->UpdateCarrySize(carrySizeLevel);
    } else {
      ++moveSpeedLevel;
      if (PlayerController* p = playerController.Get()) p->UpdateMoveSpeed(moveSpeedLevel);
    }
    // Shared by both branches and run after the increment, so SaveData sees the raised level:
    // speed 4 becomes 5, the controller gets 5 and slot 1 is written with 5.
    if (PlayerAnimationController* a = playerAnimationController.Get()) a->UpgradeAnim();
    PlayParticle();
    SaveData();
  });
}
