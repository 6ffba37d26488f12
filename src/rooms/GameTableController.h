// The pattern of the foosball and blackjack tables: a fixed set of playing places and no
// line. A customer claims a place, walks there and asks for one chip; from the moment the
// chip is handed over it plays for 5 s of real time, the table pays
// `collectableGolds[GameRoomTicket]` + `level` notes at its place and the customer goes
// on. Customers play independently; one that never gets a chip keeps its place.
#pragma once
#include <cstdint>
#include <vector>

#include "building/IActivation.h"
#include "customers/CustomerSit.h"
#include "customers/ISit.h"
#include "platform/core/Component.h"
#include "rooms/RoomPlaces.h"

class CollectableProducer;
class LevelManager;

class GameTableController : public Component, public IActivation, public ISit, public RoomPlaces {
  NC_CLASS(GameTableController)
 public:
  std::vector<CustomerSit> waitPoints;  // the playing places
  Ref<CollectableProducer> producer;    // the money stack the table pays into
  int32_t level = 0;                    // added to every payment; set by the table's upgrade

  static constexpr float kGameSeconds = 5;  // real time, from the chip's hand-over

  void Awake() override;
  void Activate() override;

  CustomerSit* GetEmptySit(int& index, CustomerController& customer) override;
  void FillSitPoint(int index, CustomerController& customer);
  void Wait(CustomerController& customer);
  void StartPlaying(CustomerController& customer);
  void EmptySitPoint(CustomerController& customer);
  void AddSitPoint(Transform& point);
  // Room for `places` places in all, made with the building: seats opened by purchases
  // later and the customers sitting in them take no new memory.
  void ReservePlaces(size_t places);

  void ReleasePlace(CustomerController& customer) override;
  void Places(std::vector<PlaceView>& out) const override;
  int32_t ArrivedCount() const override { return _currentCustomerCount; }

  int32_t currentCustomerCount() const { return _currentCustomerCount; }

 protected:
  // What the members do differently.
  virtual void Register(LevelManager& level) = 0;
  virtual void OnArrival(CustomerController&) {}
  virtual void OnGameStart(CustomerController& customer) = 0;
  virtual void OnLastCustomerGone() {}

 private:
  bool Forget(const CustomerController& c);
  int32_t _currentCustomerCount = 0;
  std::vector<Ref<CustomerController>> _arrived;
};
