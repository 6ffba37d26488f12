/*
 * Keeps one current baker per context and sends rebuild requests through it. Awake registers the
 * baker and schedules a first rebuild; later ones come through Rebuild, which works without a
 * baker too.
 */
#include "building/NavigationBaker.h"

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/schedule/Tween.h"

NC_REGISTER(NavigationBaker, Component) { b.Field("surfaces", &NavigationBaker::surfaces); }

NavigationBaker* NavigationBaker::instance() { return Ctx().Statics<Statics>().instance.Get(); }

void NavigationBaker::Awake() {
  // The baker that wakes last replaces an earlier one.
  Ctx().Statics<Statics>().instance = this;
  Ref<NavigationBaker> self = this;
  tween::DelayedCall(
      1.f,
      [self] {
        if (NavigationBaker* b = self.Get()) b->UpdateNav();
      },
      Scheduler::TimeBase::Unscaled);
}

void NavigationBaker::UpdateNav() {
  ++_rebuilds;
  if (surfaces.empty()) {
    Ctx().navigation().UpdateNav();  // a baker that lists none takes every surface
    return;
  }
  // Refilled from the Refs on each rebuild, so no raw pointer from an earlier one is used after
  // its surface has gone.
  _listed.clear();
  for (auto& r : surfaces)
    if (NavMeshSurface* s = r.Get()) _listed.push_back(s);
  Ctx().navigation().UpdateNav(_listed);
}

void NavigationBaker::Rebuild() {
  if (NavigationBaker* b = instance()) {
    b->UpdateNav();
    return;
  }
  auto& s = Ctx().Statics<Statics>();
  if (!s.warnedMissing) {
    s.warnedMissing = true;
    Ctx().log().Warning("no NavigationBaker in the scene: the navigation mesh is rebuilt directly");
  }
  Ctx().navigation().UpdateNav();
}
