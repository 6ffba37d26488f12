// A walking capsule moved by the game, not by forces. Move() slides along the solid
// (non-trigger) colliders its layer may meet, steps up ledges up to `stepOffset`, treats
// surfaces steeper than `slopeLimit` as walls, and reports what it touched. The capsule is
// always upright (the object's rotation is ignored) and is a collider for trigger purposes:
// trigger volumes see it enter, stay and leave.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/physics/Collider.h"

// One contact of a Move.
struct ControllerColliderHit {
  Ref<Collider> collider;
  Vec3 point{0, 0, 0};          // on the other collider's surface
  Vec3 normal{0, 0, 0};         // out of the other collider, towards the controller
  Vec3 moveDirection{0, 0, 0};  // of the Move that made the contact
  float moveLength = 0;
};

class CharacterController : public Collider {
  NC_CLASS(CharacterController)
 public:
  enum CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

  float radius = 0.5f;
  float height = 2;           // including both caps
  float skinWidth = 0.08f;    // contacts closer than this count as touching
  float stepOffset = 0.3f;    // highest ledge walked onto
  float slopeLimit = 45;      // degrees; steeper surfaces act as walls
  float minMoveDistance = 0;  // shorter moves are ignored

  // Moves by `motion` (world units). Returns the collision flags of this move.
  uint32_t Move(const Vec3& motion);
  // Moves at `speed` (units per second, the vertical part ignored) over the frame time,
  // with gravity accumulated while airborne. Returns isGrounded.
  bool SimpleMove(const Vec3& speed);

  bool isGrounded() const { return (_flags & Below) != 0; }
  uint32_t collisionFlags() const { return _flags; }
  Vec3 velocity() const { return _velocity; }  // of the last move
  const ControllerColliderHit& lastHit() const { return _lastHit; }
  const std::vector<ControllerColliderHit>& hits() const { return _hits; }  // of the last move
  // Called after each Move for each collider it touched, in contact order.
  std::function<void(const ControllerColliderHit&)> OnColliderHit;

  bool IsTriggerVolume() const override { return false; }
  void Awake() override;

  // Contacts and hits of one move are kept in lists with this much room from the start: a
  // spot touching more colliders than any before grew them in the frame of the move.
  static constexpr size_t kHitRoom = 64;

  SettingsBytes ShapeSettings() const override;

 protected:
  ColliderShape ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const override;

 private:
  friend class Physics;
  uint32_t _flags = None;
  Vec3 _velocity{0, 0, 0};
  float _fallSpeed = 0;  // SimpleMove's gravity
  ControllerColliderHit _lastHit;
  std::vector<ControllerColliderHit> _hits;
  std::vector<ControllerColliderHit> _hitCopy;  // the hits being delivered
  bool _delivering = false;
};
