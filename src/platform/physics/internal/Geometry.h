// Shape tests the physics world is made of, open to the physics tests: the shortcuts taken
// for speed must give the same bits as the full computation.
#pragma once
#include "platform/base/Math.h"

struct ColliderShape;

namespace physics_geometry {

// Whether the squared distance from la + (lb - la) t to the box [-h, h] cannot fall as t
// goes from 0 to 1 (box-local segment ends and half extents), as computed in floats.
bool DistanceRisesFromStart(const Vec3& la, const Vec3& lb, const Vec3& h);
// Closest points between segment ab and a box; returns their distance. `shortcut` false
// always runs the full search (for comparison).
float SegmentBoxClosest(const ColliderShape& box, const Vec3& a, const Vec3& b, Vec3& onSeg, Vec3& onBox,
                        bool shortcut = true);
// Whether two world shapes touch.
bool ShapesOverlap(const ColliderShape& s, const ColliderShape& t);

}  // namespace physics_geometry
