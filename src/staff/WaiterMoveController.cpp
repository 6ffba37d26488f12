/*
 * Drives a navigation agent to one destination at a time and reports the end of the walk through a
 * one-shot callback and then an event. A StartMove overload arms the state and sets the
 * destination, Update measures distance and lack of progress each frame, and Arrive hands over to
 * FinishMove. The destination is worked out once per start, so Update does not follow a target
 * that moves later.
 */
#include "staff/WaiterMoveController.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/base/Log.h"
#include "platform/base/Time.h"
#include "platform/navigation/NavMeshAgent.h"

NC_REGISTER(WaiterMoveController, Component) {
  b.Field("navMeshAgent", &WaiterMoveController::navMeshAgent);
  b.Validate([](const Component& c, const auto& error) {
    if (static_cast<const WaiterMoveController&>(c).navMeshAgent.handle().IsNone()) error("/navMeshAgent", "is required");
  });
}

void WaiterMoveController::Awake() {
  // Upgrades scale from this value, so it has to be read before UpdateMoveSpeed first changes the
  // agent.
  if (NavMeshAgent* agent = navMeshAgent.Get()) speed = agent->speed;
}

// A target at (4, 0, 2) whose right is (1, 0, 0) gives (3, 0, 2). The offset follows the target's
// rotation, not the waiter's approach.
Vec3 WaiterMoveController::StandPoint(const Transform& t) { return t.position() - t.right() * kLeftOffset; }

void WaiterMoveController::StartMove(Transform& newTarget, Callback<void()> callback) {
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->isStopped = false;
  target = &newTarget;
  _fixedPoint = false;
  _isMoving = true;
  _isMoveState = true;
  // Stall detection restarts here; leftover time from the previous walk could otherwise end this
  // one early.
  _progressAt = transform().position();
  _stillFor = 0;
  OnMoveFinishedCallBack = std::move(callback);
  UpdateTarget();
}

void WaiterMoveController::StartMove(const Vec3& point, Callback<void()> callback) {
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->isStopped = false;
  target = nullptr;
  _fixedPoint = true;
  _point = point;
  _isMoving = true;
  _isMoveState = true;
  _progressAt = transform().position();
  _stillFor = 0;
  OnMoveFinishedCallBack = std::move(callback);
  UpdateTarget();
}

void WaiterMoveController::UpdateTarget() {
  if (_fixedPoint) {
    Walk(_point);
    return;
  }
  // When the target no longer resolves, the agent keeps its previous destination.
  if (Transform* t = target.Get()) Walk(StandPoint(*t));
}

void WaiterMoveController::Walk(const Vec3& destination) {
  NavMeshAgent* agent = navMeshAgent.Get();
  if (!agent) {
    Ctx().log().Error("Waiter " + gameObject().Path() + ": no navigation agent; it cannot walk");
    return;
  }
  agent->updateRotation = true;
  agent->SetDestination(destination);
}

void WaiterMoveController::Update() {
  if (!_isMoveState) return;
  NavMeshAgent* agent = navMeshAgent.Get();
  if (!agent) return;
  Vec3 at = transform().position();
  float d = glm::length(at - agent->destination());
  if (d > 0.1f && !_isMoving) {
    _isMoving = true;
  } else if (d < kArrivalDistance && _isMoving) {
    Arrive();
  } else if (_isMoving) {
    // The spot beside a seat or counter may be taken (a customer in the next seat, another
    // waiter): a waiter that has stopped close by is there; one that cannot move at all
    // stops trying rather than stand in the crowd for good.
    if (glm::length(at - _progressAt) > kProgress) {
      _progressAt = at;
      // Still for 0.5 seconds at 1.2 units away counts as arrival; at 4 units it takes 3 seconds.
      // Both run the normal callback, so the receiver can't assume the waiter reached the spot.
      _stillFor = 0;
    } else if ((_stillFor += Ctx().time().deltaTime) >= (d < kBlockedArrival ? kBlockedWait : kStuckWait)) {
      Arrive();
    }
  }
}

void WaiterMoveController::Arrive() {
  _isMoving = false;
  _isMoveState = false;
  FinishMove();
}

void WaiterMoveController::FinishMove() {
  // The agent must stop before the callback runs: a StartMove inside it releases the agent again,
  // and a later stop would freeze that new walk.
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->isStopped = true;
  _isMoveState = false;
  // The callback may start the next move, which replaces the stored one.
  Callback<void()> callback = std::move(OnMoveFinishedCallBack);
  OnMoveFinishedCallBack = nullptr;
  if (callback) callback();
  // Raised after the callback, so listeners may already find the next move under way.
  OnMoveEnd.Raise();
}

// Ends the walk without running the callback, which stays stored until the next StartMove replaces
// it.
void WaiterMoveController::StopMovement() {
  _isMoving = false;
  _isMoveState = false;
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->isStopped = true;
}

void WaiterMoveController::UpdateMoveSpeed(int level) {
  // Starts from the authored speed, so levels don't compound: base 3.5 at level 2 gives 1.2 * 3.5
  // = 4.2.
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->speed = SpeedFor(speed, level);
}
