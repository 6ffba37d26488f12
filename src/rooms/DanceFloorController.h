// The dance floor: a waiting line and dance spots. The line's head is admitted once it
// holds a dance ticket, one admission at a time: 1 s later (real time) it is sent to the
// first free spot (retrying every second while none is free), and 0.5 s after that its
// line place is freed, without payment, and the line moves up. A dance lasts 10 s of real
// time from reaching the spot and pays `collectableGolds[DanceTicket]` + `level` notes.
#pragma once
#include <cstdint>
#include <vector>

#include "building/IActivation.h"
#include "customers/CustomerSit.h"
#include "customers/ISit.h"
#include "platform/core/Component.h"
#include "rooms/RoomPlaces.h"

class CollectableProducer;

class DanceFloorController : public Component, public IActivation, public ISit, public RoomPlaces {
  NC_CLASS(DanceFloorController)
 public:
  Ref<CollectableProducer> producer;     // the money stack the floor pays into
  std::vector<CustomerSit> dancePoints;  // the spots
  std::vector<CustomerSit> waitPoints;   // the line; record 0 is the head
  std::vector<Ref<Transform>> currentPositions;
  int32_t level = 0;  // added to every payment; set by the floor's upgrade

  static constexpr float kSendSeconds = 1;       // real time, from the start of an admission
  static constexpr float kMoveUpSeconds = 0.5f;  // game time, after the head was sent
  static constexpr float kDanceSeconds = 10;     // real time, from reaching the spot

  void Awake() override;
  void Update() override;
  void Activate() override;

  CustomerSit* GetEmptySit(int& index, CustomerController& customer) override;
  CustomerSit* GetEmptyDancePoints(int& index, CustomerController& customer);
  void FillSitPoint(int index, CustomerController& customer);
  void FillWaitPoint(int index, CustomerController& customer);
  void Wait(CustomerController& customer);
  void EmptyWaitPoint(int index);
  void StartDancing(CustomerController& customer);
  void EmptySitPoint(CustomerController& customer);
  void MoveCustomers();
  void AddSitPoint(Transform& point);
  // Room for `places` places in all, made with the building: seats opened by purchases
  // later and the customers sitting in them take no new memory.
  void ReservePlaces(size_t places);

  void ReleasePlace(CustomerController& customer) override;
  void Places(std::vector<PlaceView>& out) const override;
  int32_t ArrivedCount() const override { return _currentCustomerCount; }
  int32_t HandedOnCount() const override { return _headSent ? 1 : 0; }
  bool HeadReady() const override;
  bool HadEarlyRelease() const override { return _earlyReleases > 0; }
  RoomPayment::Source source() const override { return RoomPayment::Source::DanceFloor; }

  bool isPlaying() const { return _isPlaying; }
  int32_t currentCustomerCount() const { return _currentCustomerCount; }

 private:
  void Admit(CustomerController& head);
  bool Arrived(const CustomerController& c) const;
  bool Forget(const CustomerController& c);

  int32_t _currentCustomerCount = 0;
  bool _isPlaying = false;
  bool _headSent = false;  // the admitted head walks to a spot; its line place goes shortly
  int32_t _earlyReleases = 0;
  std::vector<Ref<CustomerController>> _arrived;
};
