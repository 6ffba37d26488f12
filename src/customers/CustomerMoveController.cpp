#include "customers/CustomerMoveController.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/base/Time.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/schedule/Scheduler.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "platform/core/Require.h"

NC_REGISTER(CustomerMoveController, Component) {
  b.Field("navMeshAgent", &CustomerMoveController::navMeshAgent).Required();
  b.Validate([](const Component& c, const auto& error) {
    if (static_cast<const CustomerMoveController&>(c).navMeshAgent.handle().IsNone())
      error("/navMeshAgent", "is required");
  });
}

void CustomerMoveController::Awake() { SetWantsUpdate(_isMoveState); }

void CustomerMoveController::SetMoveState(bool armed) {
  _isMoveState = armed;
  SetWantsUpdate(armed);
}

bool CustomerMoveController::StartMove(Transform& newTarget, Callback<void()> callback) {
  OnMoveStarted.Raise();
  target = &newTarget;
  _isMoving = true;
  _restSeconds = 0;
  OnMoveFinishedCallBack = std::move(callback);
  uint32_t serial = ++_moveSerial;
  Ctx().scheduler().DelayedCall(*this, 0.25f, [this, serial] {
    if (serial == _moveSerial) SetMoveState(true);
  });
  return UpdateTarget();
}

bool CustomerMoveController::UpdateTarget() {
  NavMeshAgent* agent = navMeshAgent.Get();
  Transform* t = target.Get();
  if (!agent || !t) {
    Ctx().log().Error("Customer " + gameObject().Path() + ": no navigation agent or target to walk to");
    return false;
  }
  agent->updateRotation = true;
  if (!agent->SetDestination(t->position())) {
    Ctx().log().Error("Customer " + gameObject().Path() + ": destination " + t->gameObject().Path() +
                      " cannot be reached on the navigation mesh");
    return false;
  }
  // The agent would walk to the nearest point of the mesh and arrive there, far from the
  // seat or marker it was sent to: a marker that far off the floor is a content fault.
  Vec3 gap = agent->destination() - t->position();
  gap.y = 0;
  if (glm::length(gap) > kMaxOffMesh) {
    agent->ResetPath();
    Ctx().log().Error("Customer " + gameObject().Path() + ": destination " + t->gameObject().Path() +
                      " is off the navigation mesh (the nearest point is " + std::to_string(glm::length(gap)) + " away)");
    return false;
  }
  return true;
}

bool CustomerMoveController::AtRest(const NavMeshAgent& agent) {
  return agent.isOnNavMesh() && !agent.pathPending() && glm::length(agent.velocity()) < kRestSpeed;
}

void CustomerMoveController::CustomMove(Transform& seatPoint) {
  target = &seatPoint;
  NavMeshAgent* agent = navMeshAgent.Get();
  float distance = glm::length(seatPoint.position() - transform().position());
  float speed = agent && agent->speed > 0 ? agent->speed : 1.0f;
  Ctx().scheduler().DelayedCall(*this, distance / speed, [this] { OnCustomMoveEnd.Raise(); },
                                Scheduler::TimeBase::Unscaled);
  UpdateTarget();
  OnMoveStarted.Raise();
}

void CustomerMoveController::StandStill() {
  ++_moveSerial;  // a pending arming call is stale
  _isMoving = false;
  SetMoveState(false);
  _restSeconds = 0;
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->ResetPath();
}

void CustomerMoveController::FinishMove() {
  SetMoveState(false);
  // Run from a local: the callback may start the next move, which stores its own in the
  // same place. The finished move's callback stays set unless one did, as it always has.
  Callback<void()> done = std::move(OnMoveFinishedCallBack);
  if (done) done();
  if (!OnMoveFinishedCallBack) OnMoveFinishedCallBack = std::move(done);
  OnMoveEnd.Raise();
}

void CustomerMoveController::Update() {
  if (!_isMoveState) return;
  NavMeshAgent* agent = navMeshAgent.Get();
  NC_REQUIRE(agent, "the customer stands where it is");
  float d = glm::length(transform().position() - agent->destination());
  // The crowd may bring the agent to rest a little short of its marker: its neighbours
  // push it off (the next customer in a line stands close behind the place) or it brakes
  // on a slanted approach. Come to rest that close, it has arrived; it would otherwise
  // stand there for ever and the line behind it with it.
  bool stoodShort = false;
  if (_isMoving && d >= kArrival && d < kRestReach && AtRest(*agent)) {
    _restSeconds += Ctx().time().deltaTime;
    stoodShort = _restSeconds >= kRestSeconds;
  } else {
    _restSeconds = 0;
  }
  if (d > 0.1f && !_isMoving) {
    _isMoving = true;
  } else if ((d < kArrival || stoodShort) && _isMoving) {
    _restSeconds = 0;
    _isMoving = false;
    SetMoveState(false);
    Quat facing = target ? target->rotation() : transform().rotation();
    tween::Rotate(transform(), facing, 0.25f).OnComplete([this] { FinishMove(); });
  }
}
