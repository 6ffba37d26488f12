/*
 * Places the box in the world from the object's pose, and exposes `size` for change detection.
 */
#include "platform/physics/BoxCollider.h"

NC_REGISTER(BoxCollider, Collider) {
  b.Field("isTrigger", &BoxCollider::isTrigger);
  b.Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const {
  // `abs` keeps the half extents non-negative under mirroring: size 2 at scale -3 gives 3.
  return BoxShape(position + rotation * (scale * center), rotation, glm::abs(size * scale) * 0.5f);
}

BoxCollider::SettingsBytes BoxCollider::ShapeSettings() const { return {&size, sizeof(size)}; }
