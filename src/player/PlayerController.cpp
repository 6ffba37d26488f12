/*
 * Reads the joystick once per frame and turns it into a speed event, a rotation and a move, in
 * that order. Rotation has to come first because ApplyMove steps along the facing that
 * ApplyRotation has just set. Start fetches the joystick from the input handler, which publishes
 * itself in Awake. The fall speed is kept between frames in _gravityMove.
 */
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "collectables/PlayerCarrier.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/physics/CharacterController.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/base/Time.h"
#include "player/CameraController.h"
#include "player/InputHandler.h"

NC_REGISTER(PlayerController, Component) {
  b.Field("characterController", &PlayerController::characterController);
  b.Field("playerCarrier", &PlayerController::playerCarrier);
  b.Field("MeshWith2ndBag", &PlayerController::MeshWith2ndBag);
  b.Field("MeshWithMount", &PlayerController::MeshWithMount);
  b.Field("MeshWithoutMount", &PlayerController::MeshWithoutMount);
  b.Field("moveSpeed", &PlayerController::moveSpeed);
  b.Field("angleLerpSpeed", &PlayerController::angleLerpSpeed);
}

void PlayerController::Start() {
  if (InputHandler* in = InputHandler::Instance()) _joystick = in->joystick;
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  if (auto* cam = gc ? gc->cameraController.Get() : nullptr)
    cam->SetCameraTargets(transform());
}

void PlayerController::Update() { ApplyTransform(); }

void PlayerController::ApplyTransform() {
  InputHandler* in = InputHandler::Instance();
  if (in && !in->isActive) {
    // Lets the walk animation stop. Returning here also skips gravity, so a player frozen in
    // mid-air stays there until released.
    OnMoveSpeedChanged.Raise(0);
    return;
  }
  FixedJoystick* stick = _joystick.Get();
  Vec2 axes = stick ? stick->Direction() : Vec2(0);
  OnMoveSpeedChanged.Raise(std::sqrt(axes.x * axes.x + axes.y * axes.y));
  Vec3 input(axes.x, axes.y, 0);
  ApplyRotation(input);
  ApplyMove(input);
}

// (1, 0) gives acos(0) = 90 and, as x is positive, a heading of 90; (-1, 0) gives 360 - 90 = 270.
// The input must not be (0, 0), which would divide zero by zero; ApplyRotation filters that out.
float PlayerController::HeadingOf(float x, float y) {
  float len = std::sqrt(x * x + y * y);
  // Rounding can push the quotient just past 1, where acos returns NaN.
  float dot = std::clamp(y / len, -1.f, 1.f);  // (0, 1) . (x, y) / |(x, y)|
  float a = std::acos(dot) * math::kRad2Deg;
  float signedAngle = x <= 0 ? a : -a;
  return signedAngle > 0 ? 360.f - signedAngle : -signedAngle;
}

void PlayerController::ApplyRotation(const Vec3& input) {
  float deflection = std::sqrt(input.x * input.x + input.y * input.y);
  // A nearly centred stick has no dependable direction, so the last facing is kept.
  if (deflection < 0.01f) return;
  _targetAngle = HeadingOf(input.x, input.y);
  Quat target = math::Euler(Vec3(0, _targetAngle, 0));
  Quat current = transform().rotation();
  if (glm::dot(current, target) < 0) target = -target;  // the short way round
  // At 0.02 s and speed 5 the blend covers a tenth of the remaining turn; the cap keeps a long
  // frame from overshooting.
  float t = std::min(Ctx().time().deltaTime * angleLerpSpeed, 1.f);
  Quat blended = current * (1 - t) + target * t;
  // A weighted sum of two different unit quaternions is shorter than 1, so it is scaled back to a
  // valid rotation.
  transform().SetRotation(glm::normalize(blended));
}

void PlayerController::ApplyMove(const Vec3& input) {
  float deflection = std::sqrt(input.x * input.x + input.y * input.y);
  Vec3 step = transform().forward() * deflection;
  CharacterController* cc = characterController.Get();
  if (cc && cc->isGrounded()) _gravityMove = Vec3(0);
  else ApplyGravity();
  step += _gravityMove;
  Vec3 motion = step * moveSpeed * _moveSpeedMultiplier * Ctx().time().deltaTime;
  if (cc) cc->Move(motion);
  else transform().SetPosition(transform().position() + motion);
}

// Adds up speed, which ApplyMove turns into distance: with gravity -10 and frames of 0.02 s, y
// goes -0.2, -0.4, -0.6 until the ground resets it.
void PlayerController::ApplyGravity() { _gravityMove += Ctx().physics().gravity * Ctx().time().deltaTime; }

// Computed afresh from the level, so repeating a level changes nothing: level 4 gives 1.3.
void PlayerController::UpdateMoveSpeed(int32_t level) { _moveSpeedMultiplier = 1.f + 0.075f * float(level); }

void PlayerController::UpgradeBag() {
  if (PlayerCarrier* c = playerCarrier.Get()) c->IncreaseRows();
  if (GameObject* m = MeshWith2ndBag.Get()) m->SetActive(true);
}

void PlayerController::UpgradeMount() {
  // Unlike the speed level, this compounds: a second call would make the factor four times the
  // original.
  if (DataManager* d = DataManager::Instance()) d->playerMoveSpeedGlobalMultiplier *= 2;
  if (GameObject* m = MeshWithMount.Get()) m->SetActive(true);
  if (GameObject* m = MeshWithoutMount.Get()) m->SetActive(false);
}
