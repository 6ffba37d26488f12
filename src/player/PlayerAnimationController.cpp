/*
 * Turns the player's events into animator parameters: Awake subscribes to the speed and
 * carry-count events, and each callback writes one parameter. UpgradeAnim is called directly and
 * clears its own flag by timer.
 */
#include "player/PlayerAnimationController.h"

#include "collectables/PlayerCarrier.h"
#include "platform/view/Animator.h"
#include "platform/schedule/Tween.h"
#include "player/PlayerController.h"
#include "platform/core/Require.h"

NC_REGISTER(PlayerAnimationController, Component) {
  b.Field("animator", &PlayerAnimationController::animator).Required();
  b.Field("playerController", &PlayerAnimationController::playerController);
  b.Field("playerCarrier", &PlayerAnimationController::playerCarrier);
}

int32_t PlayerAnimationController::MoveSpeedHash() {
  // Hashed on the first call and kept, since this parameter is written every frame.
  static const int32_t h = Animator::StringToHash("MoveSpeed");
  return h;
}
int32_t PlayerAnimationController::CarryHash() {
  static const int32_t h = Animator::StringToHash("Carry");
  return h;
}
int32_t PlayerAnimationController::UpgradeHash() {
  static const int32_t h = Animator::StringToHash("Upgrade");
  return h;
}

void PlayerAnimationController::Awake() {
  Ref<PlayerAnimationController> self = this;
  if (PlayerController* pc = playerController.Get())
    pc->OnMoveSpeedChanged.Subscribe([self](float v) {
      if (auto* s = self.Get()) s->UpdateMoveSpeed(v);
    });
  if (PlayerCarrier* c = playerCarrier.Get())
    c->OnCarryCountChanged.Subscribe([self](int32_t n) {
      if (auto* s = self.Get()) s->UpdateCarryCount(n);
    });
}

void PlayerAnimationController::UpdateMoveSpeed(float v) {
  if (Animator* a = animator.Get()) a->SetFloat(MoveSpeedHash(), v);
}

void PlayerAnimationController::UpdateCarryCount(int32_t n) {
  // The animation needs to know whether something is carried, not how much: 1 and 5 both give
  // true, 0 gives false.
  if (Animator* a = animator.Get()) a->SetBool(CarryHash(), n > 0);
}

void PlayerAnimationController::UpgradeAnim() {
  Animator* a = animator.Get();
  NC_REQUIRE(a, "the upgrade plays no animation");
  a->SetBool(UpgradeHash(), true);
  // The timer holds the animator rather than this component, so the flag is cleared even if the
  // component is destroyed first. Unscaled time lets it run out while game time is stopped.
  Ref<Animator> ref = a;
  tween::DelayedCall(
      0.75f, [ref] { if (Animator* x = ref.Get()) x->SetBool(UpgradeHash(), false); }, tween::TimeBase::Unscaled);
}
