// Feeds the player's animation state machine: "MoveSpeed" from the stick, "Carry" while
// anything is carried, "Upgrade" for 0.75 s after an upgrade of the player.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"

class Animator;
class PlayerCarrier;
class PlayerController;

class PlayerAnimationController : public Component {
  NC_CLASS(PlayerAnimationController)
 public:
  static int32_t MoveSpeedHash();
  static int32_t CarryHash();
  static int32_t UpgradeHash();

  Ref<Animator> animator;
  Ref<PlayerController> playerController;
  Ref<PlayerCarrier> playerCarrier;

  void Awake() override;
  void UpdateMoveSpeed(float moveSpeed);
  void UpdateCarryCount(int32_t carryCount);
  void UpgradeAnim();
};
