// Idle items of one kind, last in first out. Taking never fails: an empty pool makes a
// copy of its template, which joins the pool when it is handed back. Pools never shrink.
//
// Accounting: createdCount() items belong to this pool (copies it made, and items made
// elsewhere, such as a restored carried stack, that were handed back to it); idleCount()
// of them wait here; the rest are held by somebody.
#pragma once
#include <cstdint>
#include <vector>

#include "collectables/PoolType.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Collectable;

class CollectablePool : public Component {
  NC_CLASS(CollectablePool)
 public:
  using PoolType = ::PoolType;

  PoolType poolType = PoolType::Dynamic;
  int32_t poolSize = 0;
  Ref<Collectable> poolObject;
  Ref<Transform> poolParent;
  Vec3 scale{1, 1, 1};

  void Awake() override;

  // Shown, template scale, collider enabled. nullptr only when the pool has no template.
  Collectable* GetObjectFromPool();
  // Shown, template scale, collider untouched, then parented to `parent` (world kept).
  Collectable* GetObjectFromPool(Transform& parent);
  // Shown, template scale; handed back by itself `resendTime` unscaled seconds later.
  Collectable* GetObjectFromPool(float resendTime);
  // Hidden, idle under poolParent, holder None, no tween left running on it. An item that
  // is already idle here is refused with an error line: handing it back twice would later
  // hand the same item to two holders.
  void SendToPool(Collectable& item, bool resetTransform);

  size_t idleCount() const { return _pool.size(); }
  size_t createdCount() const { return _created; }
  bool IsIdle(const Collectable& item) const;

 private:
  Collectable* Pop();
  Collectable* Create(bool active);
  Transform* Parent() const;
  static uint64_t Key(const Collectable& c);
  std::vector<Ref<Collectable>> _pool;
  // Sorted keys: handing items back and forth reuses their capacity instead of allocating
  // a hash node per item.
  std::vector<uint64_t> _known;  // every item that belongs to this pool
  std::vector<uint64_t> _idle;   // those waiting in _pool
  size_t _created = 0;
};
