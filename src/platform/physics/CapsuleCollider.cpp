/*
 * Builds a world capsule from radius, height and axis, and exposes those same fields as bytes for
 * change detection.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

NC_REGISTER(CapsuleCollider, Collider) {
  b.Field("isTrigger", &CapsuleCollider::isTrigger);
  b.Field("radius", &CapsuleCollider::radius);
  b.Field("height", &CapsuleCollider::height);
  b.Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const {
  int axis = std::clamp(int(direction), 0, 2);
  Vec3 s = glm::abs(scale);
  // The radius follows the larger of the two cross axes, the length the capsule's own axis.
  float cross = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float r = std::abs(radius) * cross;
  // A height below both caps collapses to a sphere: height 0.5 with radius 0.5 at scale 1 gives
  // half = r, so the segment has no length.
  float half = std::max(std::abs(height) * s[axis] * 0.5f, r);
  Vec3 local(0);
  local[axis] = 1;
  Vec3 dir = rotation * local;
  Vec3 c = position + rotation * (scale * center);
  return CapsuleShape(c - dir * (half - r), c + dir * (half - r), r);
}

CapsuleCollider::SettingsBytes CapsuleCollider::ShapeSettings() const {
  // The run spans `radius` to `direction`; a shape setting declared outside it would change
  // unnoticed.
  const char* end = reinterpret_cast<const char*>(&direction) + sizeof(direction);
  return {&radius, size_t(end - reinterpret_cast<const char*>(&radius))};
}
