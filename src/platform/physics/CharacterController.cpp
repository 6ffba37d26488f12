/*
 * Wraps the physics world's controller move with hit callbacks and a gravity-driven walk. `Move`
 * hands the motion to `Physics::MoveController`, which rewrites the flags, velocity and hit list,
 * and then delivers the hits. `SimpleMove` builds its motion from a speed and its own fall speed
 * and goes through `Move`, so it fires the same callbacks.
 */
#include "platform/physics/CharacterController.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/base/Time.h"

NC_REGISTER(CharacterController, Collider) {
  b.Field("radius", &CharacterController::radius);
  b.Field("height", &CharacterController::height);
  b.Field("skinWidth", &CharacterController::skinWidth);
  b.Field("stepOffset", &CharacterController::stepOffset);
  b.Field("slopeLimit", &CharacterController::slopeLimit);
  b.Field("minMoveDistance", &CharacterController::minMoveDistance);
}

ColliderShape CharacterController::ShapeFor(const Vec3& position, const Quat&, const Vec3& scale) const {
  // Upright whatever the object's rotation, as a walking figure should be.
  Vec3 s = glm::abs(scale);
  float r = std::abs(radius) * std::max(s.x, s.z);
  float half = std::max(std::abs(height) * s.y * 0.5f, r);
  Vec3 c = position + scale * center;
  Vec3 up(0, half - r, 0);
  return CapsuleShape(c - up, c + up, r);
}

void CharacterController::Awake() {
  _hits.reserve(kHitRoom);
  _hitCopy.reserve(kHitRoom);
}

uint32_t CharacterController::Move(const Vec3& motion) {
  Context* ctx = Context::TryCurrent();
  if (!ctx) return _flags;
  if (!isActiveAndEnabled()) {
    ctx->log().Warning("CharacterController::Move on inactive controller '" + gameObject().Path() + "' ignored");
    return _flags;
  }
  uint32_t flags = ctx->physics().MoveController(*this, motion);
  if (OnColliderHit) {
    // From a copy: a handler may move this controller again, which rewrites the hit list.
    // The copy's buffer is kept for the next move; a move made by a handler copies anew.
    std::vector<ControllerColliderHit> nested;
    const bool outer = !_delivering;
    std::vector<ControllerColliderHit>& hits = outer ? _hitCopy : nested;
    hits.assign(_hits.begin(), _hits.end());
    _delivering = true;
    // Called through a copy, so a handler that reassigns `OnColliderHit` does not destroy the
    // function being run.
    auto handler = OnColliderHit;
    Ref<CharacterController> self(this);
    for (const auto& h : hits) {
      if (!self || !h.collider) continue;
      handler(h);
    }
    // Only the outermost move clears the mark; if a nested one did, the handler's next move would
    // overwrite `_hitCopy` while it is being walked.
    if (outer && self) _delivering = false;
  }
  // The local value, because a handler's own move may have replaced `_flags`.
  return flags;
}

bool CharacterController::SimpleMove(const Vec3& speed) {
  Context* ctx = Context::TryCurrent();
  if (!ctx) return isGrounded();
  float dt = ctx->time().inFixedStep ? ctx->time().fixedDeltaTime : ctx->time().deltaTime;
  // Gravity is still added after this reset, so a grounded controller keeps pressing down and
  // finds the floor again. With gravity -10 and dt 0.02 the fall speed is -0.2, a drop of 0.004.
  if (isGrounded()) _fallSpeed = 0;
  _fallSpeed += ctx->physics().gravity.y * dt;
  Move(Vec3(speed.x * dt, _fallSpeed * dt, speed.z * dt));
  return isGrounded();
}

CharacterController::SettingsBytes CharacterController::ShapeSettings() const {
  // Stops at `height`: the later fields steer moves without altering the shape, so changing them
  // needs no refresh.
  const char* end = reinterpret_cast<const char*>(&height) + sizeof(height);
  return {&radius, size_t(end - reinterpret_cast<const char*>(&radius))};
}
