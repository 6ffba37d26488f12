// Walks a waiter with its navigation agent to a point one unit to the left of a target
// (or to a fixed point), and runs the move's callback on arrival: within 0.5 units of
// the destination, without turning. Arrival detection is armed as soon as the move starts.
// A waiter blocked short of its spot, or unable to move, is never left walking for good.
#pragma once
#include <functional>

#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/schedule/Callback.h"
#include "platform/base/Math.h"

class NavMeshAgent;

class WaiterMoveController : public Component {
  NC_CLASS(WaiterMoveController)
 public:
  Ref<NavMeshAgent> navMeshAgent;  // setting
  Ref<Transform> target;
  Callback<void()> OnMoveFinishedCallBack;  // inline: a move allocates nothing
  Event<> OnMoveEnd;
  float speed = 1;  // the agent's authored speed, the base of speed upgrades

  static constexpr float kArrivalDistance = 0.5f;
  static constexpr float kLeftOffset = 1.0f;  // waiters stand beside what they walk to
  // A waiter held up this close to its destination, still for kBlockedWait, has arrived;
  // one that has not moved at all for kStuckWait gives up the walk where it is.
  static constexpr float kBlockedArrival = 1.5f;
  static constexpr float kBlockedWait = 0.5f;
  static constexpr float kStuckWait = 3.0f;
  static constexpr float kProgress = 0.05f;  // less than this counts as standing still

  void Awake() override;
  void Update() override;

  void StartMove(Transform& newTarget, Callback<void()> callback);
  void StartMove(const Vec3& point, Callback<void()> callback);
  void UpdateTarget();
  void FinishMove();
  void StopMovement();
  void UpdateMoveSpeed(int level);

  // Where a waiter stops for a target: one unit to the target's left.
  static Vec3 StandPoint(const Transform& t);
  static float SpeedFor(float baseSpeed, int level) { return (1.f + 0.1f * float(level)) * baseSpeed; }

  bool isMoving() const { return _isMoving; }
  bool isMoveState() const { return _isMoveState; }

 private:
  void Walk(const Vec3& destination);
  void Arrive();
  bool _isMoving = false;
  bool _isMoveState = false;
  bool _fixedPoint = false;
  Vec3 _point{0, 0, 0};
  Vec3 _progressAt{0, 0, 0};
  float _stillFor = 0;
};
