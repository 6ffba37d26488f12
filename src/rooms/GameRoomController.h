// The game room: a single arcade with a waiting line. Customers claim line places (the
// mission controller searches all game rooms place by place), ask for a chip on arrival,
// and play one at a time at the head, only once the head holds a chip: 5 s of real time,
// then the customer walks off and 1 s later the head place is freed and paid,
// `collectableGolds[GameRoomTicket]` + `level` notes above the head position, and the line
// moves up. A head without a chip blocks the line; the room never skips it.
#pragma once
#include <cstdint>
#include <vector>

#include "building/IActivation.h"
#include "customers/CustomerSit.h"
#include "customers/ISit.h"
#include "platform/core/Component.h"
#include "rooms/RoomPlaces.h"

class CollectableProducer;

class GameRoomController : public Component, public IActivation, public ISit, public RoomPlaces {
  NC_CLASS(GameRoomController)
 public:
  std::vector<CustomerSit> waitPoints;  // the line; record 0 is the head, where the game is played
  Ref<CollectableProducer> producer;    // the money stack the room pays into
  std::vector<Ref<Transform>> currentPositions;  // position i of the line stands here
  int32_t level = 0;  // added to every payment; set by the room's upgrade

  static constexpr float kGameSeconds = 5;    // real time
  static constexpr float kMoveUpSeconds = 1;  // game time, after the player walked off

  void Awake() override;
  void Update() override;
  void Activate() override;

  CustomerSit* GetEmptySit(int& index, CustomerController& customer) override;
  void FillSitPoint(int index, CustomerController& customer);
  void Wait(CustomerController& customer);
  void EmptySitPoint(int index);
  void MoveCustomers();
  void AddSitPoint(Transform& point);
  // Room for `places` places in all, made with the building: seats opened by purchases
  // later and the customers sitting in them take no new memory.
  void ReservePlaces(size_t places);

  void ReleasePlace(CustomerController& customer) override;
  void Places(std::vector<PlaceView>& out) const override;
  int32_t ArrivedCount() const override { return _currentCustomerCount; }
  int32_t HandedOnCount() const override { return _headDone ? 1 : 0; }
  bool HeadReady() const override;
  bool HadEarlyRelease() const override { return _earlyReleases > 0; }
  RoomPayment::Source source() const override { return RoomPayment::Source::GameRoom; }

  bool isPlaying() const { return _isPlaying; }
  int32_t currentCustomerCount() const { return _currentCustomerCount; }

 private:
  void StartGame(CustomerController& head);
  void EndGame(Ref<CustomerController> head, uint32_t life);
  void MoveUp(Ref<CustomerController> head);
  bool Arrived(const CustomerController& c) const;
  bool Forget(const CustomerController& c);

  int32_t _currentCustomerCount = 0;
  bool _isPlaying = false;
  bool _headDone = false;  // the head's game is over; its place is freed and paid shortly
  int32_t _earlyReleases = 0;
  std::vector<Ref<CustomerController>> _arrived;  // counted customers, in arrival order
};
