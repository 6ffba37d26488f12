#include "collectables/CollectPoint.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableTweens.h"
#include "collectables/StackUtilities.h"
#include "platform/core/GameObject.h"

NC_REGISTER(CollectPoint, Component) {
  b.Field("collectableType", &CollectPoint::collectableType);
  b.Field("stackPoint", &CollectPoint::stackPoint);
  b.Field("maxSize", &CollectPoint::maxSize).Range(0, limits::kMaxStackSize);
  b.Field("is3D", &CollectPoint::is3D);
  b.Field("rowCount", &CollectPoint::rowCount).Range(0, limits::kMaxStackSide);
  b.Field("columnCount", &CollectPoint::columnCount).Range(0, limits::kMaxStackSide);
  b.Field("offset", &CollectPoint::offset);
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const CollectPoint&>(c);
    if (p.rowCount < 1) error("/rowCount", "must be at least 1");
    if (p.columnCount < 1) error("/columnCount", "must be at least 1");
  });
}

void CollectPoint::Awake() {
  _maxSize = maxSize;
  _collectables.clear();
  _collectables.reserve(size_t(Largest()));  // made with its building, not while it fills
  ReserveStack();
}

void CollectPoint::ReserveRaises(int32_t levels) {
  _raises = std::max(_raises, levels);
  _collectables.reserve(size_t(Largest()));
  ReserveStack();
}

// Before its creation the content's limit is still in `maxSize`.
int32_t CollectPoint::Largest() const {
  return std::max({maxSize, (IsCreated() ? _maxSize : maxSize) + _raises, 0});
}

// The stack point holds the stacked items as children: its list takes the room with ours,
// and one more: an item taken off the counter is still its child while the removal is
// heard, and a bartender waiting with a drink puts it down at once.
void CollectPoint::ReserveStack() {
  Transform* point = stackPoint.Get();
  if (!point) point = &transform();
  point->ReserveChildren(point->childCount() + size_t(std::max(Largest() - Count(), 0)) + 1);
}

// An item that left the counter without GetCollectable (handed back to its pool, taken
// over by another holder) no longer occupies a slot.
void CollectPoint::Prune() {
  _collectables.erase(std::remove_if(_collectables.begin(), _collectables.end(),
                                     [](const Ref<Collectable>& r) {
                                       Collectable* c = r.Get();
                                       return !c || c->placedOn != CollectableHolder::CollectPoint;
                                     }),
                      _collectables.end());
}

bool CollectPoint::AddCollectable(Collectable& c) {
  Prune();
  if (Count() >= maxSize) return false;
  for (auto& r : _collectables)
    if (r.Get() == &c) return false;
  // A raised limit (a stack upgrade) takes its room at once, not by doubling as it fills.
  if (_collectables.capacity() < size_t(maxSize)) {
    _collectables.reserve(size_t(maxSize));
    ReserveStack();
  }
  c.TakeOver(CollectableHolder::CollectPoint);
  c.SetColliderEnabled(false);
  Transform* point = stackPoint.Get();
  if (!point) point = &transform();
  Vec3 slot = StackUtilities::AddCollectable(c, !is3D, Count(), offset, *point, rowCount, columnCount);
  c.transform().localRotation = Quat(1, 0, 0, 0);
  collectable_tweens::SlotMove(c, slot, 0.4f, Ease::InBack);
  _collectables.push_back(&c);
  return true;
}

Collectable* CollectPoint::GetCollectable() {
  Prune();
  if (_collectables.empty()) return nullptr;
  Collectable* c = _collectables.back().Get();
  _collectables.pop_back();
  OnCollectableRemoved.Raise();
  return c;
}

void CollectPoint::UpdateMaxSize(int32_t collectPointRow) {
  maxSize = collectPointRow + _maxSize;
  OnCollectableRemoved.Raise();
}
