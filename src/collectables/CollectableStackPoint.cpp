/*
 * Fills a bounded stack one item at a time. The current count decides both whether an item is
 * accepted and which slot it gets, and the item is recorded only after its move has begun.
 */
#include "collectables/CollectableStackPoint.h"

#include "collectables/Collectable.h"
#include "collectables/CollectableTweens.h"
#include "collectables/StackUtilities.h"
#include "platform/core/Transform.h"

NC_REGISTER(CollectableStackPoint, Component) {
  b.Field("stackPoint", &CollectableStackPoint::stackPoint);
  b.Field("maxSize", &CollectableStackPoint::maxSize);
  b.Field("is3D", &CollectableStackPoint::is3D);
  b.Field("rowCount", &CollectableStackPoint::rowCount);
  b.Field("columnCount", &CollectableStackPoint::columnCount);
  b.Field("offset", &CollectableStackPoint::offset);
}

void CollectableStackPoint::Start() {}

bool CollectableStackPoint::AddCollectable(Collectable& c) {
  if (Count() >= maxSize) return false;
  // The holder value stays as the carrier left it; the carrier's tweens still stop, as
  // on every change of holder.
  c.KillTweens();
  Transform* point = stackPoint.Get();
  if (!point) point = &transform();
  // Count() is read before push_back, so the first item is placed with 0 and, with maxSize 10, the
  // last with 9.
  Vec3 slot = StackUtilities::AddCollectable(c, !is3D, Count(), offset, *point, rowCount, columnCount);
  c.transform().localRotation = Quat(1, 0, 0, 0);
  collectable_tweens::SlotMove(c, slot, 0.6f, ease::kDefault);
  _collectables.push_back(&c);
  return true;
}
