// A pressable UI element. Touches reach it through the UI hit test (Ui.h): a press and a
// release over the same button click it, as does Ui::Click.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"

class Button : public Component {
  NC_CLASS(Button)
 public:
  // Listeners are code (the logic wires them on creation); content does not name them.
  class ClickEvent {
   public:
    void AddListener(std::function<void()> fn) { _listeners.push_back(std::move(fn)); }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }
    void Invoke();

   private:
    std::vector<std::function<void()>> _listeners;
  };

  bool interactable = true;
  ClickEvent onClick;

  // Own flag, component enabled, object shown, and every enclosing panel group interactable.
  bool IsInteractable() const;
};
