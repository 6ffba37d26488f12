// Walks the player where the joystick points: turns smoothly towards the stick's heading,
// then steps along its own facing (never sideways) through the character controller, at
// moveSpeed x (1 + 0.075 x speed level) at full deflection, falling while airborne.
#pragma once
#include <vector>

#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class CharacterController;
class FixedJoystick;
class PlayerCarrier;
class SplinePath;

class PlayerController : public Component {
  NC_CLASS(PlayerController)
 public:
  Event<float> OnMoveSpeedChanged;  // the stick's deflection every frame (0 while frozen)

  Ref<CharacterController> characterController;
  Ref<PlayerCarrier> playerCarrier;
  Ref<GameObject> MeshWith2ndBag;
  Ref<GameObject> MeshWithMount;
  Ref<GameObject> MeshWithoutMount;
  float moveSpeed = 1;
  float angleLerpSpeed = 5;

  void Start() override;
  void Update() override;

  void ApplyTransform();
  void ApplyRotation(const Vec3& input);
  void ApplyMove(const Vec3& input);
  void UpdateMoveSpeed(int32_t moveSpeedLevel);
  void UpgradeBag();
  void UpgradeMount();
  // The level hands over its spline paths; walking does not use them.
  void SetSplineList(const std::vector<Ref<SplinePath>>& splines) { _splineList = splines; }
  const std::vector<Ref<SplinePath>>& splineList() const { return _splineList; }

  float targetAngle() const { return _targetAngle; }
  float moveSpeedMultiplier() const { return _moveSpeedMultiplier; }
  // Heading in degrees from the stick's up direction, clockwise, in [0, 360).
  static float HeadingOf(float x, float y);

 private:
  void ApplyGravity();
  Ref<FixedJoystick> _joystick;
  Vec3 _gravityMove{0, 0, 0};
  float _targetAngle = 0;
  float _currentAngle = 0;
  float _moveSpeedMultiplier = 1;
  std::vector<Ref<SplinePath>> _splineList;
};
