// An oriented box; `size` is its full edge lengths in the object's local space.
#pragma once
#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
  NC_CLASS(BoxCollider)
 public:
  Vec3 size{1, 1, 1};

  SettingsBytes ShapeSettings() const override;

 protected:
  ColliderShape ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const override;
};
