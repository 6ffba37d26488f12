// Scene object: a name, tag, layer, active flag, a Transform and components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class Scene;

class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  Transform& transform() { return *_transform; }
  const Transform& transform() const { return *_transform; }
  Scene& scene() const { return *_scene; }
  bool IsDestroyed() const { return _destroyPending; }

  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(std::unique_ptr<Component>(new T())));
  }
  Component& AddComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (T* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
      if (T* t = As<T>(c.get())) out.push_back(t);
    return out;
  }
  // Component classes are matched through the field registry's class chain (a few pointer
  // compares); interfaces that are not components fall back to the language's cast.
  template <class T>
  static T* As(Component* c) {
    if constexpr (requires { T::StaticClass(); }) {
      return c->GetClass().IsA(T::StaticClass()) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  // Depth-first, this object first; `includeInactive` false skips hidden subtrees.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
  bool CompareTag(std::string_view t) const { return tag == t; }  // a literal makes no string

  // Path from the scene root, "Club/Bar1/Counter", for messages.
  std::string Path() const;

  // Moves on whenever an object in this subtree (itself included) is created, moved in or
  // out, reordered, shown, hidden, destroyed or given a component: a cache of the subtree's
  // shape (the canvas's element list, a layout's children) stays valid while it holds.
  uint64_t subtreeVersion() const { return _subtreeVersion; }

 private:
  friend class Scene;
  friend class Transform;
  GameObject() = default;
  template <class T>
  void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;
  void TouchSubtree();  // this object and its ancestors
  Scene* _scene = nullptr;
  Transform* _transform = nullptr;  // always _components[0]
  std::vector<std::unique_ptr<Component>> _components;
  size_t _sceneIndex = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _destroyPending = false;
  uint64_t _subtreeVersion = 0;
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* c : _transform->children())
    if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  AppendComponentsInChildren(out, includeInactive);
  return out;
}

// Depth-first into one list: a list per object visited made a whole-club scan allocate
// once per object.
template <class T>
void GameObject::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return;
  for (auto& c : _components)
    if (T* t = As<T>(c.get())) out.push_back(t);
  for (Transform* c : _transform->children()) c->gameObject().AppendComponentsInChildren(out, includeInactive);
}
