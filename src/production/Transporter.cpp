/*
 * Creates one copy of the agent template in Start, takes over the start point's position and
 * rotation, and keeps a reference for agent(). Without a template or start point no agent is made,
 * and agent() stays null.
 */
#include "production/Transporter.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

NC_REGISTER(Transporter, Component) {
  b.Field("transportAgent", &Transporter::transportAgent);
  b.Field("startPoint", &Transporter::startPoint);
  b.Field("endPoint", &Transporter::endPoint);
}

void Transporter::Start() {
  GameObject* templ = transportAgent.Get();
  Transform* at = startPoint.Get();
  if (!templ || !at) return;
  GameObject& a = Ctx().scene().Instantiate(*templ);
  a.transform().SetPosition(at->position());
  a.transform().SetRotation(at->rotation());
  _agent = Ref<GameObject>(a);
}
