// Turns a waiter's walking and carrying into its animation parameters: float "MoveSpeed"
// (1 walking, 0 standing), bool "Carry" (something is carried) and trigger "Upgrade".
#pragma once
#include <cstdint>

#include "platform/core/Component.h"

class Animator;
class WaiterCarry;
class WaiterController;

class WaiterAnimationController : public Component {
  NC_CLASS(WaiterAnimationController)
 public:
  Ref<Animator> animator;
  Ref<WaiterController> playerController;
  Ref<WaiterCarry> playerCarrier;

  static int32_t MoveSpeed();
  static int32_t Carry();
  static int32_t Upgrade1();

  void Awake() override;
  void UpdateCarryCount(int32_t count);
  void Move();
  void Stop();
  void UpgradeAnim();
};
