#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Ui.h"

NC_REGISTER(Button, Component) { b.Field("interactable", &Button::interactable); }

void Button::ClickEvent::AddListener(std::function<void()> fn) {
  _listeners.push_back(std::make_shared<const std::function<void()>>(std::move(fn)));
  if (_running.capacity() < _listeners.size()) _running.reserve(_listeners.capacity());
}

void Button::ClickEvent::Invoke() {
  // A listener may add or remove listeners; this click runs the ones there were. A click
  // raised from inside a listener takes a copy of its own.
  std::vector<Listener> nested;
  std::vector<Listener>& listeners = _invoking ? nested : _running;
  const bool outer = !_invoking;
  listeners.assign(_listeners.begin(), _listeners.end());
  _invoking = true;
  for (auto& fn : listeners)
    if (fn && *fn) (*fn)();
  if (outer) {
    _invoking = false;
    _running.clear();
  }
}

bool Button::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  return Ui::EffectiveGroup(gameObject()).interactable;
}
