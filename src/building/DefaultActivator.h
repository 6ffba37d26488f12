// The activation of a building that needs nothing else: runs the callbacks wired to it.
#pragma once
#include "building/IActivation.h"
#include "game/Event.h"
#include "platform/core/Component.h"

class DefaultActivator : public Component, public IActivation {
  NC_CLASS(DefaultActivator)
 public:
  Event<> events;  // wired by code; an empty list does nothing

  void Activate() override { events.Raise(); }
};
