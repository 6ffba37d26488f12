// A drink waiter: takes the first customer waiting for a drink, walks to that drink's bar
// counter, waits there for a drink, carries it to the customer and hands it over, pauses a
// second and takes the next. When someone else serves its customer first it looks for
// another customer who wants the carried kind, and after the second failed look in a row
// it throws the item into the level's trash can.
//
// Every step is a move callback or a delayed call, and none is ever cancelled: each one
// checks the state it was scheduled in (the mission and the bar visit it belongs to)
// before it acts, so a late call never drags the waiter out of newer work.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "building/IActivation.h"
#include "game/CollectableType.h"
#include "platform/core/Component.h"
#include "staff/WaiterType.h"

class BarController;
class Collectable;
class CustomerController;
class Scene;
class WaiterAnimationController;
class WaiterCarry;
class WaiterMoveController;
class WorldDemandController;

class WaiterController : public Component, public IActivation {
  NC_CLASS(WaiterController)
 public:
  enum class WaiterState : int32_t { Waiting = 0, GotoDrink = 1, GoToCustomer = 2, Serving = 3, GotoTrash = 4 };

  // Settings.
  Ref<WaiterMoveController> waiterMoveController;
  Ref<WaiterCarry> waiterCarry;
  Ref<WaiterAnimationController> waiterAnimationController;

  // Run-time state.
  WaiterState waiterState = WaiterState::Waiting;
  Ref<WorldDemandController> worldDemandController;
  bool isInMission = false;
  Ref<Collectable> carried;
  Ref<CustomerController> controller;

  static constexpr float kStepDelay = 0.5f;  // pause between the steps of a delivery

  void Awake() override;
  void Start() override;
  void Update() override;
  void Activate() override {}  // hired with its pad: nothing to register

  virtual void CheckRequest(CustomerController& customer);
  virtual void SearchNewCustomer();
  virtual void MoveToDrink();
  virtual CustomerController* GetCustomer();
  virtual void GetDrink(BarController& bar);
  BarController* GetTarget() const;
  void GotoCustomer();
  void SendToCustomer();
  void GoToTrash();

  virtual WaiterType waiterType() const { return WaiterType::Drink; }
  // The waiting list this waiter works from, and whether its source of items (bar counter
  // or machine) holds one for `kind` right now: for the simulator's idle check.
  virtual const std::vector<Ref<CustomerController>>* WaitingList() const;
  virtual bool ItemAvailableFor(CollectableType kind) const;

  CollectableType currentMission() const { return _currentMission; }
  int32_t tries() const { return _try; }
  int64_t delivered() const { return _delivered; }
  int64_t thrownAway() const { return _thrownAway; }
  static std::vector<std::string> DrinksWithoutBar(const GameObject& waiter);
  static std::vector<GameObject*> ClubRoots(Scene& scene);
  static bool IsTemplateRoot(const GameObject& waiter);
  bool waitingAtSource() const { return _atSource; }  // standing at the counter for an item

 protected:
  // The search shared by both kinds: the first customer of `list` whose requests hold a
  // record of the carried kind becomes the waiter's customer. False when there is none.
  bool FindCustomer(const std::vector<Ref<CustomerController>>& list);
  // The customer cannot be walked to for a content fault: one error line, and the waiter
  // is free for the next one.
  void DropCustomer(const std::string& reason);
  void WalkToSource(Transform& point, std::function<void()> onArrival);
  void TakeItem(Collectable* item, std::function<void()> retry);
  void Walking(bool on);
  void SetCustomer(CustomerController* customer);
  bool CustomerGone() const;
  void TakeNewCustomer();
  void AdoptRestoredItem();

  CollectableType _currentMission = CollectableType::Money;
  int32_t _try = 0;
  uint32_t _mission = 0;  // grows with every customer taken: late calls of older work stop
  uint32_t _visit = 0;    // grows with every walk to the counter: one retry loop per visit
  uint32_t _customerLife = 0;
  bool _atSource = false;
  int64_t _delivered = 0;
  int64_t _thrownAway = 0;
};

const EnumInfo& DescribeEnum(WaiterController::WaiterState);
