// The root of a customer: its own copy of a mission bundle, stepping from one mission to
// the next, the customer's events, the body height for seats, and the way back to the pool.
// Everything runs on events, delayed calls and tweens; delayed calls are never cancelled,
// so each one checks that the customer is still in the life (and plan) that scheduled it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/CustomerMission.h"
#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/schedule/Tween.h"

class CustomerDemandController;
class CustomerMoveController;
class CustomerMissionController;

class CustomerController : public Component {
  NC_CLASS(CustomerController)
 public:
  // Settings.
  Ref<CustomerDemandController> customerDemandController;
  Ref<CustomerMoveController> customerMoveController;
  Ref<CustomerMissionController> customerMissionController;
  Ref<Transform> customerTransform;  // the visible body, raised onto seats

  // This customer's copy of its bundle. Shared pointers: a late callback keeps the mission
  // it was scheduled for alive even after the customer has been handed a new visit.
  std::vector<std::shared_ptr<CustomerMission>> missions;

  Event<CustomerController&> OnReturnPool;
  Event<> OnSit;
  Event<> OnDance;
  Event<> OnPlayingBlackJack;
  Event<> OnPlayingArcade;
  Event<> OnPlayingFoosball;

  // Class-level, for the simulator's trace and the bot: every visit's start, every drink
  // served, every return to the pool.
  struct Stats {
    int64_t spawned = 0;
    int64_t served = 0;
    int64_t left = 0;
    int64_t leftEarly = 0;  // sent to an exit because its plan could not be carried out
  };
  static Event<CustomerController&>& OnCustomerSpawned();
  static Event<CustomerController&>& OnCustomerServed();
  static Event<CustomerController&>& OnCustomerLeft();
  static const Stats& stats();
  static void NotifySpawned(CustomerController& customer);  // by the spawner
  static void NotifyServed(CustomerController& customer);   // by the demand, on a drink's last item

  void Awake() override;
  void Start() override;

  void SetMissions(const std::vector<CustomerMission>& copy);
  // Spare missions (each with room for `items` requested items) up to `count`, made while
  // the customer waits in the pool at load, so that its first visits make none.
  void PrewarmMissions(size_t count, size_t items);
  // Its subscriptions to its own parts, made once: at start, or earlier by the spawner.
  void Wire();
  void GetMission();
  void FinishDemandMission() { GetMission(); }
  void FinishGameRoomMission();
  void ReturnToPool();
  void ResetCustomer();
  void StartForNewMission();
  void SetHeight(float height);
  void ResetHeight() { SetHeight(0); }
  void Sit(float sitHeight);
  void Dance() { OnDance.Raise(); }
  void PlayingBlackJack() { OnPlayingBlackJack.Raise(); }
  void PlayArcade() { OnPlayingArcade.Raise(); }
  void PlayFoosball() { OnPlayingFoosball.Raise(); }
  void GotoDanceArea();

  // The visit cannot go on (a place that is missing, a destination off the mesh, a drink
  // nobody can serve): log `reason`, give back any place held, and walk to an exit.
  void LeaveByExit(const std::string& reason);

  // Read-only state.
  bool isFinished() const { return _isFinished; }
  bool isLeaving() const { return _leaving; }
  int32_t missionIndex() const { return _missionIndex; }
  const CustomerMission* currentMission() const { return _currentMission.get(); }
  uint32_t life() const { return _life; }  // grows with every visit

 private:
  struct Statics;
  static Statics& Class();
  std::shared_ptr<CustomerMission> _currentMission;
  static constexpr size_t kMaxSpares = 16;  // missions kept from earlier visits, at most
  std::vector<std::shared_ptr<CustomerMission>> _spareMissions;  // earlier visits', for reuse
  int32_t _missionIndex = 0;
  bool _isFinished = false;
  bool _leaving = false;
  uint32_t _life = 0;
  bool _wired = false;
  Tween _heightTween;
};
