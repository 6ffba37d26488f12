// Base of the collider components. A collider takes part in physics while its component
// is live (enabled on an object active in the hierarchy): it registers in OnEnable and
// leaves in OnDisable, so disabling it, hiding or destroying its object ends its contacts
// without an exit call. Its world shape follows the object's Transform (position,
// rotation, lossy scale).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Physics;

// A collider's shape in world space. A sphere is a capsule whose segment has no length.
struct ColliderShape {
  enum class Type { Box, Capsule };
  Type type = Type::Box;
  Vec3 center{0, 0, 0};       // box centre
  Quat rotation{1, 0, 0, 0};  // box orientation
  Quat inverse{1, 0, 0, 0};   // its inverse, set by Collider::BoxShape
  Vec3 halfExtents{0, 0, 0};  // box half size along its own axes
  Vec3 a{0, 0, 0}, b{0, 0, 0};  // capsule segment ends
  float radius = 0;           // capsule radius
  Vec3 min{0, 0, 0}, max{0, 0, 0};  // world bounds
};

class Collider : public Component {
  NC_CLASS(Collider)
 public:
  Vec3 center{0, 0, 0};  // in the object's local space
  bool isTrigger = false;

  ~Collider() override;

  // The world shape for the object's current pose (computed now, not cached).
  ColliderShape WorldShape() const;
  // Whether this collider acts as a trigger volume (a character controller never does).
  virtual bool IsTriggerVolume() const { return isTrigger; }
  // Nearest point of the collider to `point`; `point` itself when it lies inside.
  Vec3 ClosestPoint(const Vec3& point) const;
  bool IsRegistered() const { return _proxy >= 0; }
  // Stable id, from the order in which colliders first took part in physics; orders events.
  uint64_t id() const { return _id; }

  // The settings the shape depends on besides the pose and `center` (radius, size...), as
  // one run of this collider's own bytes: the physics world keeps a copy and compares bytes
  // to tell that a still collider did not change, with no call per collider.
  struct SettingsBytes {
    const void* data = nullptr;
    size_t size = 0;  // at most kMaxSettingsBytes
  };
  static constexpr size_t kMaxSettingsBytes = 24;
  virtual SettingsBytes ShapeSettings() const { return {}; }
  // `center` and `isTrigger`, which every collider has, as one run of bytes.
  SettingsBytes CommonSettings() const {
    return {&center, size_t(reinterpret_cast<const char*>(&isTrigger) + sizeof(isTrigger) -
                            reinterpret_cast<const char*>(&center))};
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The shape for a pose; every subclass describes its own.
  virtual ColliderShape ShapeFor(const Vec3& position, const Quat& rotation, const Vec3& scale) const = 0;
  static ColliderShape BoxShape(const Vec3& center, const Quat& rotation, const Vec3& halfExtents);
  static ColliderShape CapsuleShape(const Vec3& a, const Vec3& b, float radius);

 private:
  friend class Physics;
  Physics* _physics = nullptr;
  int _proxy = -1;
  uint64_t _id = 0;
};
