/*
 * Runs a content-defined list of actions on other objects when activated. Activate resolves each
 * target as it reaches it, so an earlier action can affect a later one, and one activator can set
 * off another through the Activate action. OnActivated follows once the list is done.
 */
#include "building/DefaultActivator.h"

#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/view/ParticleEffect.h"

NC_ENUM_DEFINE(DefaultActivator::Call::Action, {"Show", 0}, {"Hide", 1}, {"PlayEffect", 2}, {"Activate", 3})

using Call = DefaultActivator::Call;
NC_RECORD_DEFINE(Call) {
  b.Field("target", &Call::target);
  b.Field("action", &Call::action);
}

NC_REGISTER(DefaultActivator, Component) {
  b.Field("events", &DefaultActivator::events);
  b.Validate([](const Component& c, const auto& error) {
    auto& a = static_cast<const DefaultActivator&>(c);
    for (size_t i = 0; i < a.events.size(); ++i) {
      const Call& call = a.events[i];
      std::string at = "/events/" + std::to_string(i);
      // An unset handle is an error here, while one that is set but does not resolve passes and is
      // reported by Activate at run time.
      if (call.target.handle().IsNone()) error(at + "/target", "a wired callback needs its target object");
      else if (const GameObject* t = call.target.Get()) {
        if (call.action == Call::Action::PlayEffect && !t->GetComponent<ParticleEffect>())
          error(at + "/target", "PlayEffect needs a ParticleEffect on " + t->Path());
        if (call.action == Call::Action::Activate && t == &a.gameObject())
          error(at + "/target", "Activate on the activator's own object would call itself");
      }
    }
  });
}

void DefaultActivator::Activate() {
  if (_activating) return;  // two activators wired to each other: each runs once
  _activating = true;
  // The list is walked in place, so nothing a callback sets off may add or remove entries in it.
  for (const Call& call : events) {
    GameObject* target = call.target.Get();
    if (!target) {
      Ctx().log().Error("DefaultActivator on " + gameObject().Path() + ": a wired callback's target is gone; it is skipped");
      continue;
    }
    switch (call.action) {
      case Call::Action::Show: target->SetActive(true); break;
      case Call::Action::Hide: target->SetActive(false); break;
      case Call::Action::PlayEffect:
        if (auto* p = target->GetComponent<ParticleEffect>()) p->Play();
        break;
      case Call::Action::Activate:
        if (target == &gameObject()) break;  // never itself
        for (auto& comp : target->components())
          if (auto* act = dynamic_cast<IActivation*>(comp.get())) {
            act->Activate();
            break;
          }
        break;
    }
  }
  // Cleared before the event, so a listener may activate this again. With A and B wired to each
  // other, activating A raises B's event first, then A's.
  _activating = false;
  OnActivated.Raise();
}
