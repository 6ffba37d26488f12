// An axis-aligned box in world space: centre and extents (half sizes).
#pragma once
#include "platform/core/FieldRegistry.h"
#include "platform/base/Math.h"

// Stores centre and extents and derives size and corners on demand, so they can't disagree. A
// default box is the single point at the origin, not an empty box: Encapsulate() on it keeps the
// origin inside.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};

  Vec3 size() const { return extents * 2.f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(const Vec3& p) const;
  void Encapsulate(const Vec3& p);
  void Encapsulate(const Bounds& b);
  static Bounds FromMinMax(const Vec3& min, const Vec3& max);
  bool operator==(const Bounds&) const = default;

  static const RecordInfo& StaticRecord();
};
