/*
 * Hands enter and exit contacts to the referenced pad unfiltered, since BuildableArea checks the
 * Player tag itself. When the reference resolves to nothing, the contact is dropped.
 */
#include "building/BuildableAreaTrigger.h"

#include "building/BuildableArea.h"

NC_REGISTER(BuildableAreaTrigger, Component) {
  b.Field("buildableArea", &BuildableAreaTrigger::buildableArea);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const BuildableAreaTrigger&>(c).buildableArea) error("buildableArea", "the trigger reports to no pad");
  });
}

void BuildableAreaTrigger::OnTriggerEnter(Collider& other) {
  if (BuildableArea* a = buildableArea.Get()) a->TriggerEnter(other);
}

void BuildableAreaTrigger::OnTriggerExit(Collider& other) {
  if (BuildableArea* a = buildableArea.Get()) a->TriggerExit(other);
}
