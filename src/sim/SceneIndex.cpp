#include "sim/SceneIndex.h"

#include <algorithm>

#include "platform/core/FieldRegistry.h"
#include "platform/core/Context.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

SceneIndex::SceneIndex(Context& ctx, std::vector<Kind> kinds) : _ctx(ctx), _kinds(std::move(kinds)) {
  for (const Kind& k : _kinds) _byClass = _byClass && k.byClass;
}

// Which kinds a component is; asked of every component of the scene on each walk, so the
// answer for a class is kept (classes are few, components many).
uint32_t SceneIndex::KindsOf(Component* c) {
  auto ask = [&] {
    uint32_t kinds = 0;
    for (size_t k = 0; k < _kinds.size(); ++k)
      if (_kinds[k].match(c)) kinds |= 1u << k;
    return kinds;
  };
  if (!_byClass) return ask();
  auto [it, fresh] = _classKinds.try_emplace(&c->GetClass(), 0);
  if (fresh) it->second = ask();
  return it->second;
}

void SceneIndex::Refresh() {
  if (!_built || _ctx.scene().componentsVersion() != _componentsVersion || !StillInPlace()) Rebuild();
}

void SceneIndex::Rebuild() {
  ++_rebuilds;
  _built = true;
  _componentsVersion = _ctx.scene().componentsVersion();
  _entries.clear();
  _chains.clear();
  _path.clear();
  for (GameObject* root : _ctx.scene().roots()) Walk(root->transform());
}

void SceneIndex::Walk(Transform& t) {
  _path.push_back(&t);
  GameObject& o = t.gameObject();
  for (const auto& c : o.components()) {
    uint32_t kinds = KindsOf(c.get());
    if (!kinds) continue;
    Entry e{c.get(), kinds, uint32_t(_chains.size()), uint32_t(_path.size()), true};
    for (size_t i = _path.size(); i-- > 0;) {  // the object first, its root last
      _chains.push_back(_path[i]);
      e.shown = e.shown && _path[i]->gameObject().activeInHierarchy();
    }
    _entries.push_back(e);
  }
  for (Transform* child : t.children()) Walk(*child);
  _path.pop_back();
}

// Every listed object under the same parents as when listed, and the list still in walk
// order; reads on the way which objects are shown.
bool SceneIndex::StillInPlace() {
  for (Entry& e : _entries) {
    Transform* t = &e.component->transform();
    bool shown = true;
    for (uint32_t i = 0; i < e.depth; ++i, t = t->parent()) {
      if (t != _chains[e.chain + i]) return false;
      shown = shown && t->gameObject().activeInHierarchy();
    }
    if (t) return false;  // its root was put under another object
    e.shown = shown;
  }
  for (size_t i = 1; i < _entries.size(); ++i)
    if (!Before(_entries[i - 1], _entries[i])) return false;
  return true;
}

// True when a walk meets `a` no later than `b` (both still in place).
bool SceneIndex::Before(const Entry& a, const Entry& b) const {
  const Transform* const* ca = &_chains[a.chain];
  const Transform* const* cb = &_chains[b.chain];
  uint32_t ia = a.depth, ib = b.depth;  // count down from the roots
  if (ca[ia - 1] != cb[ib - 1]) {
    const auto& roots = _ctx.scene().roots();
    for (GameObject* r : roots) {
      if (&r->transform() == ca[ia - 1]) return true;
      if (&r->transform() == cb[ib - 1]) return false;
    }
    return false;
  }
  while (ia > 1 && ib > 1 && ca[ia - 2] == cb[ib - 2]) --ia, --ib;
  if (ia == 1) return true;   // a's object holds b (or is b's): a walk meets it first
  if (ib == 1) return false;  // b's object holds a
  // Children of one parent: the one listed first among its children comes first.
  for (const Transform* child : ca[ia - 1]->children()) {
    if (child == ca[ia - 2]) return true;
    if (child == cb[ib - 2]) return false;
  }
  return false;
}
