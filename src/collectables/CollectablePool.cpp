/*
 * Keeps a stack of inactive items and hands out the one returned last, making a new copy when the
 * stack runs dry. Beside the stack run two sorted key lists: one of the items the pool has ever
 * counted, one of those idle now. Taking and returning an item must change the stack and the idle
 * list together, as the idle list is what detects a second return. Returning also cuts the item's
 * ties to its tweens, its holder and its producer.
 */
#include "collectables/CollectablePool.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"
#include "production/Producer.h"

NC_ENUM_DEFINE(PoolType, {"Dynamic", 0}, {"Static", 1})

NC_REGISTER(CollectablePool, Component) {
  b.Field("poolType", &CollectablePool::poolType);
  b.Field("poolSize", &CollectablePool::poolSize).Range(0, limits::kMaxPoolSize);
  b.Field("poolObject", &CollectablePool::poolObject);
  b.Field("poolParent", &CollectablePool::poolParent);
}

namespace {
// The key lists stay sorted, which binary search relies on; add to them only through Insert.
bool Has(const std::vector<uint64_t>& keys, uint64_t k) { return std::binary_search(keys.begin(), keys.end(), k); }

bool Insert(std::vector<uint64_t>& keys, uint64_t k) {  // false when already there
  auto at = std::lower_bound(keys.begin(), keys.end(), k);
  if (at != keys.end() && *at == k) return false;
  keys.insert(at, k);
  return true;
}

void Erase(std::vector<uint64_t>& keys, uint64_t k) {
  auto at = std::lower_bound(keys.begin(), keys.end(), k);
  if (at != keys.end() && *at == k) keys.erase(at);
}
}  // namespace

Transform* CollectablePool::Parent() const {
  Transform* p = poolParent.Get();
  return p ? p : &transform();
}

void CollectablePool::Awake() {
  _pool.clear();
  // Room for twice the authored size, so a pool that grows a little does not reallocate.
  size_t room = size_t(std::max(poolSize, 16)) * 2;
  // A pool size of 10 is raised to 16 and doubled, giving room for 32 items.
  _pool.reserve(room);
  _known.reserve(room);
  _idle.reserve(room);
  // The template's scale is remembered because items may be scaled while in use; it is put back
  // when they are taken.
  if (Collectable* t = poolObject.Get()) scale = t->transform().localScale;
  for (int32_t i = 0; i < poolSize; ++i) {
    Collectable* c = Create(false);
    // Stops at the first failure, as each further copy would fail on the same template and log the
    // same error.
    if (!c) break;
    _pool.push_back(c);
    Insert(_idle, Key(*c));
  }
}

Collectable* CollectablePool::Create(bool active) {
  Collectable* t = poolObject.Get();
  if (!t) {
    Ctx().log().Error("CollectablePool has no poolObject (" + gameObject().Path() + ")");
    return nullptr;
  }
  GameObject& copy = gameObject().scene().Instantiate(t->gameObject(), Parent());
  copy.SetActive(active);
  Collectable* c = copy.GetComponent<Collectable>();
  if (!c) {
    Ctx().log().Error("CollectablePool template has no Collectable (" + gameObject().Path() + ")");
    return nullptr;
  }
  // Recorded at creation, so the first return of this item is not counted as an adoption.
  Insert(_known, Key(*c));
  ++_created;
  return c;
}

Collectable* CollectablePool::Pop() {
  while (!_pool.empty()) {
    Collectable* c = _pool.back().Get();
    _pool.pop_back();
    // The key can only be built while the reference still resolves, hence the null test before the
    // erase.
    if (c) Erase(_idle, Key(*c));
    if (!c || c->gameObject().IsDestroyed()) continue;  // gone with a scene teardown
    c->transform().localScale = scale;
    c->gameObject().SetActive(true);
    return c;
  }
  // The pool size is a starting stock and not a limit: an empty pool grows by one active copy.
  return Create(true);
}

Collectable* CollectablePool::GetObjectFromPool() {
  Collectable* c = Pop();
  if (c) c->SetColliderEnabled(true);
  return c;
}

Collectable* CollectablePool::GetObjectFromPool(Transform& parent) {
  Collectable* c = Pop();
  // Unlike the plain overload, this one leaves the collider as the last holder set it.
  if (!c) return nullptr;
  c->transform().localScale = scale;
  c->transform().SetParent(&parent, true);
  return c;
}

Collectable* CollectablePool::GetObjectFromPool(float resendTime) {
  Collectable* c = Pop();
  if (!c) return nullptr;
  // Held as references, since the item or the pool may be gone when the delay ends.
  Ref<Collectable> item = c;
  Ref<CollectablePool> self = this;
  Ctx().scheduler().DelayedCall(
      resendTime,
      [item, self] {
        // An item already returned by its user is skipped, which avoids the double return error.
        if (item && self && !self->IsIdle(*item)) self->SendToPool(*item, true);
      },
      Scheduler::TimeBase::Unscaled);
  return c;
}

uint64_t CollectablePool::Key(const Collectable& c) {
  Handle h = c.handle();
  // Index 2 with generation 5 gives 8589934597; a reused index with a new generation gets a
  // different key.
  return (uint64_t(h.index) << 32) | h.generation;
}

bool CollectablePool::IsIdle(const Collectable& item) const { return Has(_idle, Key(item)); }

void CollectablePool::SendToPool(Collectable& item, bool resetTransform) {
  // A second entry on the stack would let two callers receive the same item.
  if (IsIdle(item)) {
    Ctx().log().Error("Collectable handed back twice to its pool: " + item.gameObject().Path());
    return;
  }
  if (Insert(_known, Key(item))) ++_created;  // adopted: made outside the pool
  // Comes before the transform reset, which a tween still running would overwrite.
  item.KillTweens();
  item.gameObject().SetActive(false);
  _pool.push_back(&item);
  Insert(_idle, Key(item));
  item.transform().SetParent(Parent(), true);
  // A producer's product that joins the pool leaves its producer's count for good: items
  // taken from a pool belong to no producer, and a producer that still counted it would
  // stop producing once its consumed products filled its limit.
  if (Producer* p = item.producer.Get()) p->OnCollectableDestroyed(item.placedOn);
  // Cleared after the producer has been told, so a later OnDestroy of the item does not report it
  // again.
  item.producer.Reset();
  item.placedOn = CollectableHolder::None;
  // Done after re-parenting, so the zero position is relative to the pool's parent.
  if (resetTransform) {
    item.transform().localScale = scale;
    item.transform().localPosition = Vec3(0);
    item.transform().localRotation = Quat(1, 0, 0, 0);
  }
}
