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
  static constexpr float kArrival = 0.25f;    // within this of its destination the walk has arrived
  // ...and so has one that stood still this long this close to it (under half a line's
  // spacing, so it is nearer its own place than any other).
  static constexpr float kRestReach = 0.5f;
  static constexpr float kRestSeconds = 0.5f;
  static constexpr float kRestSpeed = 0.05f;

  Event<> OnMoveStarted;
  Event<> OnMoveEnd;
  Event<> OnCustomMoveEnd;

  void Awake() override;
  void Update() override;

  // False (with an error line) when the agent cannot walk to the target: it is off the
  // navigation mesh or the agent is not on one. The caller decides what the customer does.
  bool StartMove(Transform& newTarget, Callback<void()> callback);
  bool UpdateTarget();
  void CustomMove(Transform& seatPoint);  // a queue shuffle: never ends a mission
  // Waits where it stands: the last walk's point is dropped (the crowd may push the
  // customer aside) and no arrival is pending.
  void StandStill();
  void FinishMove();

  bool isMoving() const { return _isMoving; }
  bool isMoveState() const { return _isMoveState; }

 private:
  bool _isMoving = false;
  bool _isMoveState = false;
  // Update watches for the arrival only while a walk is armed: it leaves the Update phase
  // meanwhile.
  void SetMoveState(bool armed);
  static bool AtRest(const NavMeshAgent& agent);
  float _restSeconds = 0;  // how long the armed walk has stood still short of its destination
  uint32_t _moveSerial = 0;  // the arming call of an earlier move must not arm a later one
};
