/*
 * Works on boxes through their corners: growing one takes the outer corners and converts back to
 * centre and extents.
 */
#include "platform/core/Bounds.h"

#include <glm/common.hpp>

NC_RECORD_DEFINE(Bounds) {
  b.Field("center", &Bounds::center);
  b.Field("extents", &Bounds::extents);
}

bool Bounds::Contains(const Vec3& p) const {
  // Points on the faces count as inside.
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Corners (0,0,0) and (4,2,2) give centre (2,1,1) and extents (2,1,1).
Bounds Bounds::FromMinMax(const Vec3& lo, const Vec3& hi) { return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

void Bounds::Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
