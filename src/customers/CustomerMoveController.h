// Walks the customer to a marker with its navigation agent, notices the arrival and turns
// the customer to the marker's facing. Arrival detection is armed 0.25 s after a move
// starts, so the earliest arrival is 0.25 s plus the 0.25 s turn.
#pragma once
#include <cstdint>
#include <functional>

#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/schedule/Callback.h"

class NavMeshAgent;

class CustomerMoveController : public Component {
  NC_CLASS(CustomerMoveController)
 public:
  Ref<NavMeshAgent> navMeshAgent;  // setting; its speed is content
  Ref<Transform> target;
  Callback<void()> OnMoveFinishedCallBack;  // callback of the current move (inline: a move allocates nothing)

  // How far (across the floor) a target may lie from the navigation mesh.
  static constexpr float kMaxOffMesh = 1.0f;

  Event<> OnMoveStarted;
  Event<> OnMoveEnd;
  Event<> OnCustomMoveEnd;

  void Update() override;

  // False (with an error line) when the agent cannot walk to the target: it is off the
  // navigation mesh or the agent is not on one. The caller decides what the customer does.
  bool StartMove(Transform& newTarget, Callback<void()> callback);
  bool UpdateTarget();
  void CustomMove(Transform& seatPoint);  // a queue shuffle: never ends a mission
  void FinishMove();

  bool isMoving() const { return _isMoving; }
  bool isMoveState() const { return _isMoveState; }

 private:
  bool _isMoving = false;
  bool _isMoveState = false;
  uint32_t _moveSerial = 0;  // the arming call of an earlier move must not arm a later one
};
