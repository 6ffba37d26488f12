/*
 * Clears the referenced trail in OnDisable, and does nothing without one.
 */
#include "building/OnDisableStopper.h"

#include "platform/view/TrailRenderer.h"

NC_REGISTER(OnDisableStopper, Component) { b.Field("trailRenderer", &OnDisableStopper::trailRenderer); }

void OnDisableStopper::OnDisable() {
  if (TrailRenderer* t = trailRenderer.Get()) t->Clear();
}
