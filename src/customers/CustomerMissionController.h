// Carries out one mission of a customer: finds a free seat or waiting place through ISit,
// walks there, starts the drink demand, or walks to an exit. A seat is held from the
// moment it is claimed until the drink demand is finished (or the customer leaves early,
// or goes back to the pool), so a seat never outlives its customer's visit.
#pragma once
#include <cstdint>
#include <memory>

#include "customers/CustomerMission.h"
#include "platform/core/Component.h"

class CustomerController;
class CustomerDemandController;
class CustomerMoveController;
class LevelManager;
class TableController;

class CustomerMissionController : public Component {
  NC_CLASS(CustomerMissionController)
 public:
  Ref<CustomerController> customerController;  // the CustomerController on the same object
  Ref<CustomerMoveController> customerMoveController;
  Ref<CustomerDemandController> customerDemandController;
  int32_t index = -1;  // the place index of the last seat search

  void Awake() override;
  void Start() override;

  void StartMission(std::shared_ptr<CustomerMission> mission);
  void FinishDemandMission(CollectableType kind);
  void GotoTable();
  void GotoPoleDance();
  void GoToDance();
  void GoToGameRoom();
  void GoToBlackJack();
  void GotoFoosball();
  void GotoExit();
  void GotoDanceArea();

  // Gives back a seat this customer still holds, without payment.
  void ReleasePlaces();

  const CustomerMission* currentMission() const { return _currentMission.get(); }
  TableController* claimedTable() const;
  int32_t claimedSeat() const { return _claimedSeat; }
  TableController* lastSitTable() const;

 private:
  LevelManager* Level();
  CustomerController* Customer() const { return customerController.Get(); }
  bool Walk(Transform& to, std::function<void()> onArrival);
  void RetryLater(void (CustomerMissionController::*step)());
  void NoRoomInThisClub(const char* room);

  std::shared_ptr<CustomerMission> _currentMission;
  Ref<LevelManager> _levelController;
  Ref<TableController> _lastSitTable;
  Ref<TableController> _claimedTable;  // the seat held from the claim on
  int32_t _claimedSeat = -1;
};
