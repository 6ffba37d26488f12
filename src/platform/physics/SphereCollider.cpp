/*
 * Hands a sphere to the physics code as a capsule whose two ends coincide.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

NC_REGISTER(SphereCollider, Collider) {
  b.Field("isTrigger", &SphereCollider::isTrigger);
  b.Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const {
  Vec3 s = glm::abs(scale);
  Vec3 c = position + rotation * (scale * center);
  // Absolute scales keep a mirrored object's radius positive: 0.5 at scale (1, -3, 2) gives 1.5.
  return CapsuleShape(c, c, std::abs(radius) * std::max({s.x, s.y, s.z}));
}

SphereCollider::SettingsBytes SphereCollider::ShapeSettings() const { return {&radius, sizeof(radius)}; }
