// The components of a few classes anywhere in the scene, hidden ones too, in the order a
// depth-first walk from the roots meets them, for a bot that looks the club over every few
// seconds. The club's objects are made at load, so the list holds for a long time: one
// full walk builds it again only when the scene's components change (added, or an object
// freed). Each Refresh checks that every listed object still has the same chain of parents
// and that neighbours in the list still meet in that order (a reparented or reordered
// object rebuilds it), and reads which of them are shown, so what Collect hands out is
// exactly what a walk of the scene at that moment would find.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/core/GameObject.h"

struct ClassInfo;
class Context;
class Component;
class Transform;

class SceneIndex {
 public:
  using Match = bool (*)(Component*);
  struct Kind {
    Match match;
    bool byClass;  // the answer depends on the component's registered class alone
  };
  template <class... T>
  static std::vector<Kind> Kinds() {
    return {Kind{[](Component* c) { return GameObject::As<T>(c) != nullptr; }, requires { T::StaticClass(); }}...};
  }

  SceneIndex(Context& ctx, std::vector<Kind> kinds);
  void Refresh();

  // The listed components of kinds[kind] (the T it was made with), in scene order; those
  // of hidden objects only with `includeInactive`. Valid until the next frame.
  template <class T>
  void Collect(size_t kind, std::vector<Ref<T>>& out, bool includeInactive = false) const {
    out.clear();
    for (const Entry& e : _entries)
      if ((e.kinds >> kind & 1u) && (includeInactive || e.shown)) out.push_back(Ref<T>(GameObject::As<T>(e.component)));
  }
  template <class T>
  T* First(size_t kind, bool includeInactive = false) const {
    for (const Entry& e : _entries)
      if ((e.kinds >> kind & 1u) && (includeInactive || e.shown)) return GameObject::As<T>(e.component);
    return nullptr;
  }
  uint64_t rebuilds() const { return _rebuilds; }  // full walks so far

 private:
  struct Entry {
    Component* component;   // alive while the scene's components version holds
    uint32_t kinds;         // bit k: kinds[k] matches
    uint32_t chain, depth;  // the object and its parents up to its root, in _chains
    bool shown;             // it and every parent active in the hierarchy
  };
  void Rebuild();
  void Walk(Transform& t);
  bool StillInPlace();
  bool Before(const Entry& a, const Entry& b) const;

  uint32_t KindsOf(Component* c);

  Context& _ctx;
  std::vector<Kind> _kinds;
  bool _byClass = true;  // every kind goes by class: a class's answer is looked up once
  std::unordered_map<const ClassInfo*, uint32_t> _classKinds;
  std::vector<Entry> _entries;
  std::vector<Transform*> _chains;
  std::vector<Transform*> _path;  // the walk's current chain, root first
  uint64_t _componentsVersion = 0;
  bool _built = false;
  uint64_t _rebuilds = 0;
};
