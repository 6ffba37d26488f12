// Slot of the n-th item of a counter, tray or producer stack. Items touch: the spacing is
// the predefined box of the item's kind, so a slot never depends on an individual item.
//
// Flat grid: lines of `rowCount` along the stack point's right axis, lines stepping along
// its forward axis. Box grid: the same in layers of rowCount x columnCount, layers
// stepping along its up axis. The axes are world axes used as a local offset, which is
// the plain grid when the stack point is not rotated.
#pragma once
#include "platform/base/Math.h"

class Collectable;
class Transform;

class StackUtilities {
 public:
  // Makes `stackPoint` the item's parent (world position kept) and returns slot `count`
  // relative to it. `offset` has no effect on the layout.
  static Vec3 AddCollectable(Collectable& collectable, bool is2D, int count, float offset, Transform& stackPoint,
                             int rowCount, int columnCount);
  static Vec3 AddCollectable(Collectable& collectable, int count, float offset, int rowCount, Transform& stackPoint);
  static Vec3 AddCollectable(Collectable& collectable, int count, float offset, int rowCount, int columnCount,
                             Transform& stackPoint);

  // The formulas themselves, for a box of `size` and the stack point's world axes.
  static Vec3 FlatSlot(int n, int rowCount, const Vec3& size, const Vec3& right, const Vec3& forward);
  static Vec3 BoxSlot(int n, int rowCount, int columnCount, const Vec3& size, const Vec3& right, const Vec3& up,
                      const Vec3& forward);
};
