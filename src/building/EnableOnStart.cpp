/*
 * Activates the referenced object in Start, or does nothing when the reference is empty.
 */
#include "building/EnableOnStart.h"

#include "platform/core/GameObject.h"

NC_REGISTER(EnableOnStart, Component) { b.Field("activated", &EnableOnStart::activated); }

void EnableOnStart::Start() {
  if (GameObject* o = activated.Get()) o->SetActive(true);
}
