// Carries out one mission of a customer: finds a free seat or waiting place through ISit,
// walks there, starts the drink demand, hands over to a room, or walks to an exit. A seat
// or room place is held from the moment it is claimed until it is paid for or the room is
// done with the customer (or the customer leaves early, or goes back to the pool), so a
// place never outlives its customer's visit and a customer holds one place at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "customers/CustomerMission.h"
#include "platform/core/Component.h"
#include "platform/schedule/Callback.h"

class CustomerController;
class CustomerDemandController;
class CustomerMoveController;
class LevelManager;
class TableController;
class RoomPlaces;

class CustomerMissionController : public Component {
  NC_CLASS(CustomerMissionController)
 public:
  Ref<CustomerController> customerController;  // the CustomerController on the same object
  Ref<CustomerMoveController> customerMoveController;
  Ref<CustomerDemandController> customerDemandController;
  int32_t index = -1;  // the place index of the last seat search

  void Awake() override;
  void Start() override;
  // Its subscription and the room its visits need, made once: at start, or earlier by the
  // spawner while the customer waits in the pool (`exits`: the level's exit count).
  void Wire(size_t exits);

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

  // Gives back a seat or room place this customer still holds, without payment.
  void ReleasePlaces();

  // Where the customer stands with a room: walking to its place, arrived (the room counts
  // it), or sent on by the room (from the dance line to a spot).
  enum class RoomStage : int32_t { None = 0, Walking, Arrived, SentOn };
  // A room tells the customer it is done with it (paid, or its game is over).
  void ForgetRoomPlace(const Component& room);
  Component* heldRoom() const;
  RoomStage roomStage() const { return _roomStage; }

  const CustomerMission* currentMission() const { return _currentMission.get(); }
  TableController* claimedTable() const;
  int32_t claimedSeat() const { return _claimedSeat; }
  TableController* lastSitTable() const;

 private:
  LevelManager* Level();
  CustomerController* Customer() const { return customerController.Get(); }
  bool Walk(Transform& to, Callback<void()> onArrival);
  void RetryLater(void (CustomerMissionController::*step)());
  // The first area of `list` with a free place: claims it and sets `index` and the
  // mission's destination; nullptr when every place is taken.
  template <class T>
  T* FindEmptySit(const std::vector<Ref<T>>& list);
  // Claims a place in `room`, walks to it, and calls `arrive` on arrival.
  template <class T>
  void WalkToRoom(T& room, Transform& point, void (*arrive)(T&, CustomerController&));
  void HoldRoom(Component& room);
  void PayPoleSeatIfWatched();

  std::shared_ptr<CustomerMission> _currentMission;
  Ref<LevelManager> _levelController;
  Ref<TableController> _lastSitTable;
  Ref<TableController> _claimedTable;  // the seat held from the claim on
  int32_t _claimedSeat = -1;
  Ref<Component> _room;  // the room whose place is held
  RoomStage _roomStage = RoomStage::None;
  std::vector<Transform*> _exits;  // GotoExit's choice, kept between visits
  bool _wired = false;
};
