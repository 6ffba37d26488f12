/*
 * Turns an item's index into an offset from its stack point by integer division and remainder,
 * scaled by the box size of the item's kind. The AddCollectable overloads also reparent the item,
 * but they only return the slot: moving the item there is left to the caller.
 */
#include "collectables/StackUtilities.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "platform/core/Transform.h"

namespace {
// A zero row or column count would divide by zero; content validation reports it, and
// the layout treats it as one so a bad value never crashes a frame.
int AtLeastOne(int v) { return std::max(v, 1); }

// Without a manager the size is zero, so every slot falls on the stack point itself.
Vec3 KindSize(const Collectable& c) {
  CollectableManager* m = CollectableManager::Instance();
  return m ? m->GetPredefinedBounds(c.collectableType).size() : Vec3(0);
}
}  // namespace

// The axes are multiplied by the size component by component. With rowCount 3, item 7 lies 7 % 3 =
// 1 box along right and 7 / 3 = 2 along forward.
Vec3 StackUtilities::FlatSlot(int n, int rowCount, const Vec3& s, const Vec3& r, const Vec3& f) {
  int R = AtLeastOne(rowCount);
  return (r * s) * float(n % R) + (f * s) * float(n / R);
}

// L is the number of items in one layer. With 3 rows and 2 columns L is 6, so item 17 sits in
// layer 17 / 6 = 2, line (17 % 6) / 3 = 1, place 17 % 3 = 2, all counted from zero.
Vec3 StackUtilities::BoxSlot(int n, int rowCount, int columnCount, const Vec3& s, const Vec3& r, const Vec3& u,
                             const Vec3& f) {
  int R = AtLeastOne(rowCount), L = R * AtLeastOne(columnCount);
  return (r * s) * float(n % R) + (u * s) * float(n / L) + (f * s) * float((n % L) / R);
}

Vec3 StackUtilities::AddCollectable(Collectable& c, bool is2D, int count, float offset, Transform& stackPoint,
                                    int rowCount, int columnCount) {
  return is2D ? AddCollectable(c, count, offset, rowCount, stackPoint)
              : AddCollectable(c, count, offset, rowCount, columnCount, stackPoint);
}

Vec3 StackUtilities::AddCollectable(Collectable& c, int count, float, int rowCount, Transform& stackPoint) {
  c.transform().SetParent(&stackPoint, true);
  return FlatSlot(count, rowCount, KindSize(c), stackPoint.right(), stackPoint.forward());
}

Vec3 StackUtilities::AddCollectable(Collectable& c, int count, float, int rowCount, int columnCount,
                                    Transform& stackPoint) {
  c.transform().SetParent(&stackPoint, true);
  return BoxSlot(count, rowCount, columnCount, KindSize(c), stackPoint.right(), stackPoint.up(), stackPoint.forward());
}
