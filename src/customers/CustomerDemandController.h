// A customer's wish list and hand-over point. The player hands one requested item every
// 0.1 s while standing in the customer's trigger volume; a waiter hands items through
// GetDrink. A received item sits in the customer's hand for the drink demand's delay and
// then goes back to its pool. Every demand start and completion is announced class-wide,
// which keeps the world demand lists for the staff.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "building/BuildableArea.h"
#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/schedule/Callback.h"
#include "platform/core/SerializedDictionary.h"

class Collectable;
class CustomerController;
class GenericInGameResourceUI;
class PlayerCarrier;

class CollectableHandle : public SerializedDictionary<CollectableType, Ref<Transform>> {};

class CustomerDemandController : public Component {
  NC_CLASS(CustomerDemandController)
 public:
  // Settings.
  Ref<GenericInGameResourceUI> inGameResourceUI;
  CollectableHandle collectableHandle;  // kind -> the hand a received item is held in
  Ref<CustomerController> customerController;  // the CustomerController on the same object

  // The current demand. A drink demand refers to its mission's own list, so handing
  // items over consumes that list; a ticket demand appends to whatever list this is.
  std::shared_ptr<std::vector<BuildableArea::RequestedItem>> requestedItems = std::make_shared<std::vector<BuildableArea::RequestedItem>>();
  bool haveTicket = false;
  bool isDemandStarted = false;

  static Event<CustomerController&>& OnDemandRequested();
  static Event<CustomerController&>& OnDemandCompleted();
  // A demand given up without being served (the customer is leaving): the staff drop it.
  static Event<CustomerController&>& OnDemandCancelled();
  Event<CollectableType> OnDemandFinished;  // a drink demand's delay ran out after its last item
  Event<> OnDrinkGet;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void ActivateDemand(std::shared_ptr<std::vector<BuildableArea::RequestedItem>> items, float delay);
  void StartChipDemand(Callback<void()> callback);
  void StartDanceTicketDemand(Callback<void()> callback);
  void SetRequestedItems();
  bool GetDrink(Collectable& item);  // a waiter's hand-over; false: not wanted, the waiter keeps it
  bool HaveTicket() const { return haveTicket; }
  void ResetDemands();
  void CancelDemand();  // an open demand is dropped (no completion, no payment)

  bool CheckPlayerItems(PlayerCarrier& carrier);
  bool RemoveItem(BuildableArea::RequestedItem& record, Collectable& item, int index);
  void GetItem(Collectable& item);
  void FinishTicketDemand();
  void FinishDemand(CollectableType kind);

  bool isActive() const { return _isActive; }
  float delay() const { return _delay; }
  // The kind of the first open line, for the world demand lists; false when there is none.
  bool FirstRequestedKind(CollectableType& kind) const;

 private:
  // Update counts down only while the demand is open, the player stands by and a check is
  // due: it leaves the Update phase otherwise. Called after every write of those three.
  void WatchCountdown() { SetWantsUpdate(isDemandStarted && _isActive && _time > 0); }
  void StartTicketDemand(CollectableType kind, Callback<void()> callback);
  CustomerController* Customer() const;
  Ref<PlayerCarrier> _playerCarrier;
  Callback<void()> _ticketGained;  // inline: a ticket demand allocates nothing
  float _time = 0;
  float _delay = 0;
  bool _isActive = false;
};
