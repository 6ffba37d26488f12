// [SECTION] index
//  Instantiate
//  Destroy
//  Frame phases

#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/base/StableSort.h"

#include "platform/core/FieldOps.h"
#include "platform/core/GameObject.h"

namespace {
bool ByPriority(const Component* a, const Component* b) {
  int pa = a->GetClass().priority, pb = b->GetClass().priority;
  return pa != pb ? pa < pb : false;
}

}  // namespace

// A phase walks its list by index. A hook that enables or disables a component moves the
// list under the walk; Join and Leave shift the index with it, so the walk goes on exactly
// as a walk over every started component that checked each one's liveness on arrival
// would: one that comes alive after the running one in order still runs this frame, one
// before it (or the running one itself, enabled again) waits for the next.
template <void (Component::*Hook)()>
void Scene::RunHook(HookList& list) {
  list.walking = true;
  for (list.at = 0; list.at < std::ptrdiff_t(list.items.size()); ++list.at) {
    const HookEntry& e = list.items[size_t(list.at)];
    list.running = e.key;
    (e.component->*Hook)();
  }
  list.walking = false;
}

Scene::HookKey Scene::KeyOf(const Component& c) { return {c._priority, c._order}; }

void Scene::Join(HookList& list, Component& c) {
  const HookKey key = KeyOf(c);
  auto it = std::upper_bound(list.items.begin(), list.items.end(), key,
                             [](const HookKey& k, const HookEntry& e) { return k < e.key; });
  list.items.insert(it, HookEntry{key, &c});
  // Entries up to `at` are the walked ones, all at or before the running one in order.
  if (list.walking && !(list.running < key)) ++list.at;
}

void Scene::Leave(HookList& list, Component& c) {
  const HookKey key = KeyOf(c);
  auto it = std::lower_bound(list.items.begin(), list.items.end(), key,
                             [](const HookEntry& e, const HookKey& k) { return e.key < k; });
  if (it == list.items.end() || it->component != &c) return;
  const std::ptrdiff_t at = it - list.items.begin();
  list.items.erase(it);
  if (list.walking && at <= list.at) --list.at;
}

void Scene::SetLive(Component& c, bool live) {
  c._live = live;
  if (!c._started || !c._hooks) return;  // RunStart lists it when it starts
  for (auto [hook, list] : {std::pair{ClassInfo::kUpdate, &_updateList}, std::pair{ClassInfo::kFixedUpdate, &_fixedList},
                            std::pair{ClassInfo::kLateUpdate, &_lateList}}) {
    if (!(c._hooks & hook) || (hook == ClassInfo::kUpdate && !c._wantsUpdate)) continue;
    live ? Join(*list, c) : Leave(*list, c);
  }
}

void Scene::OnWantsUpdateChanged(Component& c) {
  if (!c._started || !c._live || !(c._hooks & ClassInfo::kUpdate)) return;  // SetLive lists it when it goes live
  c._wantsUpdate ? Join(_updateList, c) : Leave(_updateList, c);
}

Scene::Scene() {
  _templates = &CreateObject("[templates]", nullptr, false);
  _assets = &CreateObject("[assets]", nullptr, false);
  // Hidden roots are not part of the playable scene.
  _roots.clear();
  // Room for a full club's hooks: a component first started or shown during play (a hired
  // waiter) joins its lists without growing them.
  for (auto* list : {&_updateList, &_fixedList, &_lateList}) list->items.reserve(2048);
  // Showing a big panel for the first time mid-game (an upgrade panel's rows) queues a few
  // hundred components: the walk stack, the queue and its spare start with room for that.
  _walk.reserve(512);
  _activationQueue.reserve(1024);
  _spareBatches.reserve(8);
  _spareBatches.emplace_back().reserve(1024);
}

Scene::~Scene() {
  DestroyAll();
  // Templates and assets never ran; free them without hooks.
  _updateList.items.clear();
  _fixedList.items.clear();
  _lateList.items.clear();
  _startQueue.clear();
  _activationQueue.clear();
  _objects.clear();
}

Transform& Scene::templatesRoot() { return _templates->transform(); }
Transform& Scene::assetsRoot() { return _assets->transform(); }

GameObject& Scene::CreateObject(const std::string& name, Transform* parent, bool active) {
  auto owned = std::unique_ptr<GameObject>(new GameObject());
  GameObject& o = *owned;
  o.name = name;
  o._scene = this;
  o._activeSelf = active;
  o._sceneIndex = _objects.size();
  _objects.push_back(std::move(owned));
  auto t = std::unique_ptr<Component>(new Transform());
  t->_gameObject = &o;
  t->_transform = static_cast<Transform*>(t.get());
  t->_order = _nextOrder++;
  o._transform = static_cast<Transform*>(t.get());
  o._components.push_back(std::move(t));
  if (parent) {
    o._transform->_parent = parent;
    parent->_children.push_back(o._transform);
  } else {
    _roots.push_back(&o);
  }
  OnHierarchyChanged(o);
  return o;
}

void Scene::OnComponentAdded(Component& c) {
  c._order = _nextOrder++;
  ++_ancestryVersion;
  ++_componentsVersion;
  c._gameObject->TouchSubtree();
  if (c._gameObject->_activeInHierarchy) {
    _activationQueue.push_back(&c);
    if (_batchDepth == 0) FlushActivation();
  }
}

void Scene::OnComponentEnabledChanged(Component& c) {
  if (!c._created || c._destroyed || !c._gameObject->_activeInHierarchy) return;
  if (c._enabled && !c._live) {
    Live(c);
  } else if (!c._enabled && c._live) {
    SetLive(c, false);
    c.OnDisable();
  }
}

void Scene::Live(Component& c) {
  SetLive(c, true);
  c.OnEnable();
  if (!c._started && !c._queuedStart && c._live) {
    c._queuedStart = true;
    _startQueue.push_back(&c);
  }
}

void Scene::OnHierarchyChanged(GameObject& root) {
  root.TouchSubtree();
  Transform* p = root._transform->_parent;
  bool parentActive = p ? p->gameObject()._activeInHierarchy : true;
  Refresh(root, parentActive);
  if (_batchDepth == 0) FlushActivation();
}

void Scene::Refresh(GameObject& o, bool parentActive) {
  bool now = parentActive && o._activeSelf && !o._destroyPending;
  if (now != o._activeInHierarchy) {
    o._activeInHierarchy = now;
    if (now) {
      for (auto& c : o._components) _activationQueue.push_back(c.get());
    } else {
      for (auto& c : o._components)
        if (c->_live) {
          SetLive(*c, false);
          c->OnDisable();
        }
    }
  }
  // Children are walked on a copy (a disable hook may reparent or create objects), kept on
  // one stack shared by the whole walk so that showing and hiding allocate nothing.
  const size_t base = _walk.size();
  _walk.insert(_walk.end(), o._transform->_children.begin(), o._transform->_children.end());
  const size_t end = _walk.size();
  for (size_t i = base; i < end; ++i) Refresh(_walk[i]->gameObject(), o._activeInHierarchy);
  _walk.resize(base);
}

void Scene::FlushActivation() {
  while (!_activationQueue.empty()) {
    std::vector<Component*> batch = TakeBatch();
    batch.swap(_activationQueue);
    StableSort(batch, ByPriority);
    for (Component* c : batch) {
      // A hook earlier in the batch may have hidden or destroyed this one.
      if (c->_destroyed || !c->_gameObject->_activeInHierarchy) continue;
      if (!c->_created) {
        c->_created = true;
        c->Awake();
        if (c->_destroyed || !c->_gameObject->_activeInHierarchy) continue;
      }
      if (c->_enabled && !c->_live) Live(*c);
    }
    GiveBack(std::move(batch));
  }
}

// Batches are taken from spare lists that keep their capacity, so the queues never start
// from empty storage (flushes nest: a hook may create objects, so each level has its own).
std::vector<Component*> Scene::TakeBatch() {
  if (_spareBatches.empty()) return {};
  std::vector<Component*> v = std::move(_spareBatches.back());
  _spareBatches.pop_back();
  return v;
}

void Scene::GiveBack(std::vector<Component*>&& batch) {
  batch.clear();
  _spareBatches.push_back(std::move(batch));
}

void Scene::EndBatch() {
  assert(_batchDepth > 0);
  if (--_batchDepth == 0) FlushActivation();
}

// ---- [SECTION] Instantiate --------------------------------------------------

namespace {
struct CopyMap {
  std::unordered_map<uint64_t, Handle> map;
  static uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }
};

GameObject& CopyTree(Scene& scene, const GameObject& src, Transform* parent, CopyMap& map,
                     std::vector<std::pair<const Component*, Component*>>& pairs) {
  GameObject& dst = scene.CreateObject(src.name, parent, src.activeSelf());
  dst.tag = src.tag;
  dst.layer = src.layer;
  map.map[CopyMap::Key(src.handle())] = dst.handle();
  const auto& comps = src.components();
  // Transform first (always component 0), then the rest.
  pairs.push_back({comps[0].get(), &dst.transform()});
  map.map[CopyMap::Key(comps[0]->handle())] = dst.transform().handle();
  fields::CopyComponent(*comps[0], dst.transform());
  for (size_t i = 1; i < comps.size(); ++i) {
    const Component& sc = *comps[i];
    const ClassInfo& cls = sc.GetClass();
    if (!cls.create) continue;
    std::unique_ptr<Component> copy = cls.create();
    fields::CopyComponent(sc, *copy);
    copy->SetEnabled(sc.enabled());
    Component& added = dst.AddComponent(std::move(copy));
    map.map[CopyMap::Key(sc.handle())] = added.handle();
    pairs.push_back({&sc, &added});
  }
  for (Transform* child : src.transform().children()) CopyTree(scene, child->gameObject(), &dst.transform(), map, pairs);
  return dst;
}
}  // namespace

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  BeginBatch();
  CopyMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  // Build the copy under the hidden templates root so nothing is created before the
  // references are remapped, then move it where it belongs.
  GameObject& copy = CopyTree(*this, original, &templatesRoot(), map, pairs);
  for (auto& [src, dst] : pairs) {
    (void)src;
    fields::RemapRefs(*dst, [&](Handle h) {
      auto it = map.map.find(CopyMap::Key(h));
      return it == map.map.end() ? h : it->second;
    });
  }
  copy.transform().SetParent(parent, false);
  EndBatch();
  return copy;
}

// ---- [SECTION] Destroy ------------------------------------------------------

void Scene::Destroy(GameObject& o) {
  if (o._destroyPending) return;
  o._destroyPending = true;
  _destroyQueue.push_back(&o);
}

void Scene::ProcessDestroys() {
  while (!_destroyQueue.empty()) {
    std::vector<GameObject*> queue;
    queue.swap(_destroyQueue);
    for (GameObject* o : queue) {
      // A pending ancestor takes its children down with it.
      bool ancestorPending = false;
      for (Transform* p = o->_transform->_parent; p; p = p->_parent)
        if (p->gameObject()._destroyPending) ancestorPending = true;
      if (!ancestorPending) DestroyNow(*o);
    }
  }
}

void Scene::DestroyNow(GameObject& o) {
  // Children first.
  auto children = o._transform->_children;
  for (Transform* c : children) {
    c->gameObject()._destroyPending = true;
    DestroyNow(c->gameObject());
  }
  for (auto& c : o._components) {
    if (c->_destroyed) continue;
    if (c->_live) {
      SetLive(*c, false);
      c->OnDisable();
    }
    if (c->_created) {
      c->_destroyed = true;
      c->OnDestroy();
    }
    c->_destroyed = true;
  }
  o._activeInHierarchy = false;
  Detach(o);
  Free(o);
}

void Scene::Detach(GameObject& o) {
  Transform* p = o._transform->_parent;
  // Each is listed once: from the end, destroying a list last-first is linear.
  if (p) {
    p->gameObject().TouchSubtree();
    auto& ch = p->_children;
    auto it = std::find(ch.rbegin(), ch.rend(), o._transform);
    if (it != ch.rend()) ch.erase(std::next(it).base());
    o._transform->_parent = nullptr;
  } else {
    auto it = std::find(_roots.rbegin(), _roots.rend(), &o);
    if (it != _roots.rend()) _roots.erase(std::next(it).base());
  }
}

void Scene::Free(GameObject& o) {
  ++_componentsVersion;  // its address may come back as another object
  // Drop every list entry that names a component of o before the memory goes.
  auto dead = [&](Component* c) { return c->_gameObject == &o; };
  for (auto& c : o._components)
    if (c->_started) --_started;
  for (auto* list : {&_updateList, &_fixedList, &_lateList}) {
    auto& items = list->items;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const HookEntry& e) { return dead(e.component); }),
                items.end());
  }
  _startQueue.erase(std::remove_if(_startQueue.begin(), _startQueue.end(), dead), _startQueue.end());
  _activationQueue.erase(std::remove_if(_activationQueue.begin(), _activationQueue.end(), dead),
                         _activationQueue.end());
  for (Transform* c : o._transform->_children) c->_parent = nullptr;  // only on teardown
  size_t i = o._sceneIndex;
  if (i + 1 != _objects.size()) {
    std::swap(_objects[i], _objects.back());
    _objects[i]->_sceneIndex = i;
  }
  _objects.pop_back();
}

void Scene::RemoveRoot(GameObject& o) { _roots.erase(std::remove(_roots.begin(), _roots.end(), &o), _roots.end()); }

void Scene::DestroyAll() {
  _quitting = true;
  auto roots = _roots;
  for (GameObject* r : roots) {
    r->_destroyPending = true;
    DestroyNow(*r);
  }
  _destroyQueue.clear();
}

// ---- [SECTION] Frame phases -------------------------------------------------

namespace {
// A batch is sorted on keys read once into one flat list: comparing components themselves
// reads each one's class through its object, and the first frame's batch holds every
// component of the club.
struct StartKey {
  int priority;
  uint64_t order;
  Component* component;
};
}  // namespace

void Scene::SortForStart(std::vector<Component*>& batch) {
  thread_local std::vector<StartKey> keys;  // keeps the room of the largest batch
  keys.clear();
  for (Component* c : batch) keys.push_back({c->GetClass().priority, c->_order, c});
  StableSort(keys, [](const StartKey& a, const StartKey& b) { return a.priority != b.priority ? a.priority < b.priority : a.order < b.order; });
  for (size_t i = 0; i < keys.size(); ++i) batch[i] = keys[i].component;
}

void Scene::RunStart() {
  while (!_startQueue.empty()) {
    std::vector<Component*> batch = TakeBatch();
    batch.swap(_startQueue);
    SortForStart(batch);
    for (Component* c : batch) {
      c->_queuedStart = false;
      // A component disabled before its Start waits until it is enabled again.
      if (c->_started || c->_destroyed || !c->_live) continue;
      c->_started = true;
      ++_started;
      const ClassInfo& cls = c->GetClass();
      c->_hooks = cls.hooks & (ClassInfo::kUpdate | ClassInfo::kFixedUpdate | ClassInfo::kLateUpdate);
      c->_priority = cls.priority;
      SetLive(*c, true);  // live already: joins the lists of the hooks its class overrides
      c->Start();
    }
    GiveBack(std::move(batch));
    // Components made by a Start hook start in this same phase, before any Update.
  }
}

void Scene::RunUpdate() { RunHook<&Component::Update>(_updateList); }
void Scene::RunFixedUpdate() { RunHook<&Component::FixedUpdate>(_fixedList); }
void Scene::RunLateUpdate() { RunHook<&Component::LateUpdate>(_lateList); }
