/*
 * Changes to an object are stored here first, then passed to the Scene, which runs the hooks that
 * follow.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  _scene->OnHierarchyChanged(*this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref._gameObject = this;
  ref._transform = _transform;
  _components.push_back(std::move(c));
  // Comes last because the scene may run Awake and OnEnable inside this call, with owner and
  // transform already needed.
  _scene->OnComponentAdded(ref);
  return ref;
}

void GameObject::TouchSubtree() {
  for (Transform* t = _transform; t; t = t->parent()) ++t->gameObject()._subtreeVersion;
}

std::string GameObject::Path() const {
  std::string p = name;
  for (Transform* t = _transform->parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
  return p;
}
