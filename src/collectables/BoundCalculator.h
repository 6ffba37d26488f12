// Measures an object's rendered size: the union of the world boxes of its renderers.
// Activity is judged inside the measured tree only, so templates (which sit under a hidden
// root) measure the same as their live copies.
#pragma once
#include <algorithm>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/base/Math.h"

class GameObject;

class BoundCalculator {
 public:
  // Own renderer first, then, child by child, every renderer on an active object of that
  // child's subtree. No renderer: a zero box at the origin.
  static Bounds GetBounds(const GameObject& object);
  // The same over several objects, leaving out the objects' own renderers.
  static Bounds GetBounds(const std::vector<const GameObject*>& objects);
  // The local scale that would give `object` a footprint of x by z (y = -1: the smaller of
  // the two factors); not applied.
  static Vec3 SetUnitScale(const GameObject& object, float x, float y, float z);
};
