// A sphere; its radius grows with the largest axis of the object's lossy scale.
#pragma once
#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
  NC_CLASS(SphereCollider)
 public:
  float radius = 0.5f;

  SettingsBytes ShapeSettings() const override;

 protected:
  ColliderShape ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const override;
};
