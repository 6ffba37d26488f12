#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Ui.h"

NC_REGISTER(Button, Component) { b.Field("interactable", &Button::interactable); }

void Button::ClickEvent::Invoke() {
  // A listener may add or remove listeners; this click runs the ones there were.
  auto listeners = _listeners;
  for (auto& fn : listeners)
    if (fn) fn();
}

bool Button::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  return Ui::EffectiveGroup(gameObject()).interactable;
}
