/*
 * Activates the listed objects on each enable, passing over references that resolve to nothing.
 */
#include "building/ObjectActivator.h"

#include "platform/core/GameObject.h"

NC_REGISTER(ObjectActivator, Component) { b.Field("objects", &ObjectActivator::objects); }

void ObjectActivator::OnEnable() {
  for (const Ref<GameObject>& r : objects)
    if (GameObject* o = r.Get()) o->SetActive(true);
}
