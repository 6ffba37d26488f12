// Code attached to animation states. A behaviour is a component (its class registered by
// name like any other, its settings from content) that animator states list by reference;
// the animator calls it when one of those states is entered or left.
#pragma once
#include "platform/core/Component.h"

class Animator;
struct AnimatorState;

class StateMachineBehaviour : public Component {
  NC_CLASS(StateMachineBehaviour)
 public:
  virtual void OnStateEnter(Animator&, const AnimatorState&) {}
  virtual void OnStateExit(Animator&, const AnimatorState&) {}
};
