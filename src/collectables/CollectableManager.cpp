/*
 * Measures one box per kind of item from its template at creation and answers lookups by kind for
 * boxes, pools and templates. The current manager is kept in the context's statics, where the
 * static helpers find it. Lookups that fail log the kind and this object's path, then return an
 * empty result instead of stopping.
 */
#include "collectables/CollectableManager.h"

#include <algorithm>
#include <string>

#include "collectables/BoundCalculator.h"
#include "collectables/CollectablePool.h"
#include "collectables/ParticlePool.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"

namespace {
struct ManagerStatics {
  Ref<CollectableManager> instance;
};
std::string KindName(CollectableType t) {
  const char* n = DescribeEnum(t).NameOf(int32_t(t));
  // A value outside the enum has no name, so its number goes into the error line.
  return n ? n : std::to_string(int32_t(t));
}
}  // namespace

NC_REGISTER(CollectableManager, Component) {
  b.Priority(-600);
  b.Field("collectablePrefabs", &CollectableManager::collectablePrefabs);
  b.Field("collectablePools", &CollectableManager::collectablePools);
  b.Field("moneySpawnPool", &CollectableManager::moneySpawnPool);
}

CollectableManager* CollectableManager::Instance() { return Ctx().Statics<ManagerStatics>().instance.Get(); }

void CollectableManager::Awake() {
  Ctx().Statics<ManagerStatics>().instance = this;
  CalculatePredefinedBounds();
}

void CollectableManager::OnDestroy() {
  auto& s = Ctx().Statics<ManagerStatics>();
  // Clears the entry only while it still points here, so destroying an older manager does not
  // unregister a newer one.
  if (s.instance.Get() == this) s.instance.Reset();
}

void CollectableManager::CalculatePredefinedBounds() {
  // An empty template reference adds no entry, which is what HasPredefinedBounds later reports as
  // missing.
  for (auto& [type, prefab] : collectablePrefabs)
    if (GameObject* o = prefab.Get()) _bounds[type] = BoundCalculator::GetBounds(*o);
}

float CollectableManager::HalfHeightOf(CollectableType type) {
  CollectableManager* m = Instance();
  // Asking HasPredefinedBounds first keeps GetPredefinedBounds from logging, and a missing manager
  // also reads as 0.
  return m && m->HasPredefinedBounds(type) ? m->GetPredefinedBounds(type).extents.y : 0.f;
}

float CollectableManager::DeepestBox() {
  float deepest = 0;
  // Uses the full z size, not half of it, because a column needs the whole depth of the largest
  // item.
  if (CollectableManager* m = Instance())
    for (const auto& [type, bounds] : m->_bounds) deepest = std::max(deepest, bounds.size().z);
  return deepest;
}

Bounds CollectableManager::GetPredefinedBounds(CollectableType type) const {
  auto it = _bounds.find(type);
  if (it != _bounds.end()) return it->second;
  Ctx().log().Error("CollectableManager has no template for " + KindName(type) + " (" + gameObject().Path() + ")");
  return {};
}

CollectablePool* CollectableManager::PoolOf(CollectableType type) const {
  const Ref<CollectablePool>* p = collectablePools.Find(type);
  // A kind absent from the dictionary and a kind with an empty reference both end up as nullptr
  // here.
  CollectablePool* pool = p ? p->Get() : nullptr;
  if (!pool) Ctx().log().Error("CollectableManager has no pool for " + KindName(type) + " (" + gameObject().Path() + ")");
  return pool;
}

GameObject* CollectableManager::PrefabOf(CollectableType type) const {
  const Ref<GameObject>* p = collectablePrefabs.Find(type);
  GameObject* o = p ? p->Get() : nullptr;
  if (!o) Ctx().log().Error("CollectableManager has no template for " + KindName(type) + " (" + gameObject().Path() + ")");
  return o;
}
