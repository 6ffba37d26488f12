/*
 * Connects a component's switches to its scene: a setter records the new value first, then tells
 * the scene, and only on a real change and once an object owns the component.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

const ClassInfo& Component::StaticClass() {
  static const ClassInfo* info = MakeClassInfo<Component, Component>("Component", [](ClassBuilder<Component>&) {});
  return *info;
}

const std::string& Component::name() const { return _gameObject->name; }

void Component::SetEnabled(bool e) {
  if (_enabled == e) return;
  _enabled = e;
  if (_gameObject) _gameObject->scene().OnComponentEnabledChanged(*this);
}

void Component::SetWantsUpdate(bool wants) {
  if (_wantsUpdate == wants) return;
  _wantsUpdate = wants;
  if (_gameObject) _gameObject->scene().OnWantsUpdateChanged(*this);
}

// Reads the delivered state, not the switch: enabled() can be true with OnEnable still to come.
bool Component::isActiveAndEnabled() const { return _live; }
