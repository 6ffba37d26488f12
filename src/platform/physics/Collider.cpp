/*
 * Ties a collider's life to the physics world and builds the shapes its subclasses describe.
 * Enabling adds it, which sets `_proxy` and `_physics`; disabling or destruction removes it.
 * `WorldShape` passes the current pose to `ShapeFor`, whose overrides finish in `BoxShape` or
 * `CapsuleShape`, where the world bounds are filled in.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

NC_REGISTER(Collider, Component) { b.Field("center", &Collider::center); }

Collider::~Collider() {
  // `false` keeps `Remove` from touching the Transform, which may already be gone.
  if (_proxy >= 0 && _physics) _physics->Remove(*this, false);
}

ColliderShape Collider::WorldShape() const {
  const Transform& t = transform();
  return ShapeFor(t.position(), t.rotation(), t.lossyScale());
}

Vec3 Collider::ClosestPoint(const Vec3& point) const { return Physics::ClosestPoint(WorldShape(), point); }

void Collider::OnEnable() {
  if (Context* ctx = Context::TryCurrent()) ctx->physics().Add(*this);
}

void Collider::OnDisable() {
  // `Remove` resets `_proxy` to -1, so the repeat call from `OnDestroy` does nothing.
  if (_proxy >= 0 && _physics) _physics->Remove(*this);
}

void Collider::OnDestroy() { OnDisable(); }

ColliderShape Collider::BoxShape(const Vec3& center, const Quat& rotation, const Vec3& halfExtents) {
  ColliderShape s;
  s.type = ColliderShape::Type::Box;
  s.center = center;
  s.rotation = rotation;
  s.inverse = glm::inverse(rotation);
  s.halfExtents = halfExtents;
  // World bounds: each world axis gets |R| times the half extents.
  Vec3 ax = rotation * Vec3(halfExtents.x, 0, 0), ay = rotation * Vec3(0, halfExtents.y, 0),
       az = rotation * Vec3(0, 0, halfExtents.z);
  // Half extents of 1 turned 45 degrees about Z give 0.707 + 0.707 = 1.414 along X.
  Vec3 e = glm::abs(ax) + glm::abs(ay) + glm::abs(az);
  s.min = center - e;
  s.max = center + e;
  return s;
}

ColliderShape Collider::CapsuleShape(const Vec3& a, const Vec3& b, float radius) {
  ColliderShape s;
  s.type = ColliderShape::Type::Capsule;
  s.a = a;
  s.b = b;
  s.radius = radius;
  s.center = (a + b) * 0.5f;
  s.min = glm::min(a, b) - Vec3(radius);
  s.max = glm::max(a, b) + Vec3(radius);
  return s;
}
