// A capsule along one local axis (`direction` 0 = X, 1 = Y, 2 = Z); `height` includes
// both caps and is never less than twice the radius.
#pragma once
#include <cstdint>

#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
  NC_CLASS(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;
  int32_t direction = 1;

  SettingsBytes ShapeSettings() const override;

 protected:
  ColliderShape ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const override;
};
