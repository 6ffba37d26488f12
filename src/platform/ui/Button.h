// A pressable UI element. Touches reach it through the UI hit test (Ui.h): a press and a
// release over the same button click it, as does Ui::Click.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"

class Button : public Component {
  NC_CLASS(Button)
 public:
  // Listeners are code (the logic wires them on creation); content does not name them.
  class ClickEvent {
   public:
    void AddListener(std::function<void()> fn);
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }
    void Invoke();

   private:
    // Shared, so a click's copy of the list copies no listener's captured state; the copy
    // keeps its room (taken when listeners are added, at load).
    using Listener = std::shared_ptr<const std::function<void()>>;
    std::vector<Listener> _listeners;
    std::vector<Listener> _running;
    bool _invoking = false;
  };

  bool interactable = true;
  ClickEvent onClick;

  // Own flag, component enabled, object shown, and every enclosing panel group interactable.
  bool IsInteractable() const;
};
