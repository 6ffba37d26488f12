#include "platform/physics/BoxCollider.h"

NC_REGISTER(BoxCollider, Collider) {
  b.Field("isTrigger", &BoxCollider::isTrigger);
  b.Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const {
  return BoxShape(position + rotation * (scale * center), rotation, glm::abs(size * scale) * 0.5f);
}

int BoxCollider::ShapeParams(float* out) const {
  int n = Collider::ShapeParams(out);
  out[n] = size.x, out[n + 1] = size.y, out[n + 2] = size.z;
  return n + 3;
}
