/*
 * Registers the agent's settings and passes the work to the context's Navigation, which runs the
 * crowd and writes this component's private state. Enabling adds the agent there and disabling
 * removes it. Destinations, warps and path resets reach the crowd only while the agent is active
 * and enabled.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/navigation/Navigation.h"

NC_REGISTER(NavMeshAgent, Component) {
  b.Field("speed", &NavMeshAgent::speed);
  b.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  b.Field("acceleration", &NavMeshAgent::acceleration);
  b.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  b.Field("radius", &NavMeshAgent::radius);
  b.Field("height", &NavMeshAgent::height);
  b.Field("avoidancePriority", &NavMeshAgent::avoidancePriority);
  b.Field("updateRotation", &NavMeshAgent::updateRotation);
  b.Field("isStopped", &NavMeshAgent::isStopped).NotSaved();
}

void NavMeshAgent::OnEnable() { Ctx().navigation().AddAgent(*this); }
void NavMeshAgent::OnDisable() { Ctx().navigation().RemoveAgent(*this); }

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!isActiveAndEnabled()) {
    // Enabling clears the destination, so one kept now would be lost anyway.
    Ctx().log().Warning("NavMeshAgent '" + gameObject().Path() + "': SetDestination on a disabled agent is ignored");
    return false;
  }
  // Also false for an enabled agent on no mesh, but Navigation then keeps the target and sends the
  // agent there once it is placed.
  return Ctx().navigation().SetAgentDestination(*this, target);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  if (!isActiveAndEnabled()) {
    transform().SetPosition(position);  // placed there when it is enabled
    return false;
  }
  return Ctx().navigation().WarpAgent(*this, position);
}

void NavMeshAgent::ResetPath() {
  if (isActiveAndEnabled()) Ctx().navigation().ResetAgentPath(*this);
}

Vec3 NavMeshAgent::velocity() const { return Ctx().navigation().AgentVelocity(*this); }
float NavMeshAgent::remainingDistance() const { return Ctx().navigation().AgentRemainingDistance(*this); }
bool NavMeshAgent::hasPath() const { return Ctx().navigation().AgentHasPath(*this); }
bool NavMeshAgent::pathPending() const { return Ctx().navigation().AgentPathPending(*this); }
