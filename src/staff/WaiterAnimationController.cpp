/*
 * Keeps the animator in step with the waiter. The carry flag follows the carrier's count event, to
 * which Awake subscribes, while walking and upgrade changes come from direct calls to Move, Stop
 * and UpgradeAnim. With no animator these calls do nothing.
 */
#include "staff/WaiterAnimationController.h"

#include "platform/view/Animator.h"
#include "staff/WaiterCarry.h"
#include "staff/WaiterController.h"

NC_REGISTER(WaiterAnimationController, Component) {
  b.Field("animator", &WaiterAnimationController::animator);
  b.Field("playerController", &WaiterAnimationController::playerController);
  b.Field("playerCarrier", &WaiterAnimationController::playerCarrier);
  b.Validate([](const Component& c, const auto& error) {
    auto& w = static_cast<const WaiterAnimationController&>(c);
    if (w.animator.handle().IsNone()) error("/animator", "is required");
    if (w.playerCarrier.handle().IsNone()) error("/playerCarrier", "is required");
  });
}

int32_t WaiterAnimationController::MoveSpeed() {
  // Hashed on the first call and kept, so later calls skip the string.
  static const int32_t h = Animator::StringToHash("MoveSpeed");
  return h;
}
int32_t WaiterAnimationController::Carry() {
  static const int32_t h = Animator::StringToHash("Carry");
  return h;
}
int32_t WaiterAnimationController::Upgrade1() {
  static const int32_t h = Animator::StringToHash("Upgrade");
  return h;
}

void WaiterAnimationController::Awake() {
  // The carrier may raise its event after this component is gone, so the handler holds a Ref and
  // checks it.
  Ref<WaiterAnimationController> self = this;
  if (WaiterCarry* carry = playerCarrier.Get())
    carry->OnCarryCountChanged.Subscribe([self](int32_t n) {
      if (WaiterAnimationController* a = self.Get()) a->UpdateCarryCount(n);
    });
}

void WaiterAnimationController::UpdateCarryCount(int32_t count) {
  // Going from 3 items to 1 keeps the flag true; a count of 0 clears it.
  if (Animator* a = animator.Get()) a->SetBool(Carry(), count > 0);
}
void WaiterAnimationController::Move() {
  if (Animator* a = animator.Get()) a->SetFloat(MoveSpeed(), 1);
}
void WaiterAnimationController::Stop() {
  if (Animator* a = animator.Get()) a->SetFloat(MoveSpeed(), 0);
}
void WaiterAnimationController::UpgradeAnim() {
  if (Animator* a = animator.Get()) a->SetTrigger(Upgrade1());
}
