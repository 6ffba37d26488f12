#include "collectables/PlayerCarrySave.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {
struct CarrySaveStatics {
  Event<const ItemNeededDictionary&> onCollectablesUpdated;
};
}  // namespace

NC_REGISTER(PlayerCarrySave, Save::SaveData) {
  b.Field("collectables", &PlayerCarrySave::collectables).NotSaved();
  b.Field("isPlayer", &PlayerCarrySave::isPlayer).NotSaved();
  b.Field("_collectables", &PlayerCarrySave::_collectables);
}

Event<const ItemNeededDictionary&>& PlayerCarrySave::OnCollectablesUpdated() {
  return Ctx().Statics<CarrySaveStatics>().onCollectablesUpdated;
}

void PlayerCarrySave::Awake() {
  _collectableCounts.Clear();
  for (int k = 0; k < kCollectableTypeCount; ++k) _collectableCounts[CollectableType(k)] = 0;
  collectables.clear();
  _collectables.clear();
  SaveData::Awake();  // loads _collectables when it was stored
  std::vector<CollectableType> kinds = _collectables;
  _collectables.clear();
  CollectableManager* m = CollectableManager::Instance();
  for (CollectableType kind : kinds) {
    GameObject* prefab = m ? m->PrefabOf(kind) : nullptr;
    if (!prefab) continue;  // logged; the restored stack skips a kind the club lost
    GameObject& copy = gameObject().scene().Instantiate(*prefab, &transform());
    if (Collectable* c = copy.GetComponent<Collectable>()) Add(*c);
  }
}

// The kinds are kept current on every change. At teardown the carried items (children of
// the player) are destroyed before this component, so rebuilding the list from them then
// would store an empty stack: the last list stands.
void PlayerCarrySave::OnDestroy() { SaveData::OnDestroy(); }

void PlayerCarrySave::BeforeSave() {
  for (auto& r : collectables)
    if (!r) return;
  SyncKinds();
}

void PlayerCarrySave::SyncKinds() {
  _collectables.clear();
  for (auto& r : collectables)
    if (Collectable* c = r.Get()) _collectables.push_back(c->collectableType);
}

bool PlayerCarrySave::Contains(const Collectable& c) const {
  return std::any_of(collectables.begin(), collectables.end(), [&](const Ref<Collectable>& r) { return r.Get() == &c; });
}

Collectable* PlayerCarrySave::At(int i) const {
  return i >= 0 && i < int(collectables.size()) ? collectables[size_t(i)].Get() : nullptr;
}

void PlayerCarrySave::Reserve(size_t items) {
  collectables.reserve(items);
  _collectables.reserve(items);
}

void PlayerCarrySave::Add(Collectable& c) {
  if (Contains(c)) return;
  collectables.push_back(&c);
  _collectableCounts[c.collectableType] += 1;
  SyncKinds();
  Announce();
}

void PlayerCarrySave::Remove(Collectable& c) {
  auto it = std::find_if(collectables.begin(), collectables.end(), [&](const Ref<Collectable>& r) { return r.Get() == &c; });
  if (it == collectables.end()) return;  // not carried: nothing to count down
  collectables.erase(it);
  _collectableCounts[c.collectableType] -= 1;
  SyncKinds();
  Announce();
}

void PlayerCarrySave::Announce() {
  if (isPlayer) OnCollectablesUpdated().Raise(_collectableCounts);
}
