/*
 * Runs one customer's open demand from its first request to its last item. ActivateDemand or
 * StartTicketDemand fills in the list and opens the demand; items then come from the player,
 * through the trigger, the Update countdown and CheckPlayerItems, or from a caller of GetDrink.
 * Both routes meet in RemoveItem, which lowers the line's count, has GetItem hold the item and
 * closes the demand through FinishTicketDemand or FinishDemand. Whether Update runs at all depends
 * on isDemandStarted, _isActive and _time together, so a write to one of them needs a
 * WatchCountdown after it.
 */
#include "customers/CustomerDemandController.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/PlayerCarrier.h"
#include "customers/CustomerController.h"
#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/schedule/Scheduler.h"
#include "platform/base/Time.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "player/PlayerReferenceHandler.h"
#include "ui/GenericInGameResourceUI.h"

namespace {
// The trigger callbacks react to this layer alone; other colliders passing through the volume
// leave the countdown as it is.
constexpr int kPlayerLayer = 8;
bool IsTicket(CollectableType t) { return t == CollectableType::GameRoomTicket || t == CollectableType::DanceTicket; }

// Fetched through the context's Statics, so one subscription hears the demands of all customers
// instead of one per controller.
struct DemandEvents {
  Event<CustomerController&> requested, completed, cancelled;
};
}  // namespace

NC_REGISTER(CustomerDemandController, Component) {
  b.Field("inGameResourceUI", &CustomerDemandController::inGameResourceUI);
  b.Field("collectableHandle", &CustomerDemandController::collectableHandle);
  b.Field("haveTicket", &CustomerDemandController::haveTicket).NotSaved();
  b.Field("isDemandStarted", &CustomerDemandController::isDemandStarted).NotSaved();
  // A missing entry and an entry with an empty handle are both reported. At run time GetItem would
  // only log the gap and hold the item at the customer's root.
  b.Validate([](const Component& c, const auto& error) {
    auto& d = static_cast<const CustomerDemandController&>(c);
    for (CollectableType k : {CollectableType::Beer, CollectableType::Cocktail, CollectableType::Vine,
                              CollectableType::GameRoomTicket, CollectableType::DanceTicket}) {
      const Ref<Transform>* hand = d.collectableHandle.Find(k);
      if (!hand || hand->handle().IsNone())
        error("/collectableHandle", std::string("needs a hand for ") + DescribeEnum(k).NameOf(int32_t(k)));
    }
  });
}

Event<CustomerController&>& CustomerDemandController::OnDemandRequested() { return Ctx().Statics<DemandEvents>().requested; }
Event<CustomerController&>& CustomerDemandController::OnDemandCompleted() { return Ctx().Statics<DemandEvents>().completed; }
Event<CustomerController&>& CustomerDemandController::OnDemandCancelled() { return Ctx().Statics<DemandEvents>().cancelled; }

CustomerController* CustomerDemandController::Customer() const { return customerController.Get(); }

// The customer sits on the same object. It is found rather than set in content: the
// customer's settings refer to this component, and settings may not refer back.
void CustomerDemandController::Awake() {
  WatchCountdown();
  if (!customerController) customerController = GetComponent<CustomerController>();
  if (!customerController) Ctx().log().Error("CustomerDemandController " + gameObject().Path() + ": no CustomerController on its object");
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) {
    ui->PrepareRows();  // pooled: made before play
    // The floor of 1 matters for a zero or negative prewarmRows, which would otherwise reserve
    // nothing or turn into a huge size_t.
    requestedItems->reserve(size_t(std::max(ui->prewarmRows, 1)));  // a room's ticket goes here
    // Received items are held as children of a hand: room for a ticket's worth in each.
    for (const Ref<Transform>& r : collectableHandle.valueData)
      if (Transform* hand = r.Get()) hand->ReserveChildren(hand->childCount() + size_t(std::max(ui->prewarmRows, 1)));
  }
}

void CustomerDemandController::ActivateDemand(std::shared_ptr<std::vector<BuildableArea::RequestedItem>> items, float delay) {
  _delay = delay;
  // Shared, not copied: RemoveItem later erases served lines from the caller's own list.
  requestedItems = std::move(items);
  _isActive = false;
  isDemandStarted = true;
  WatchCountdown();
  // Raised once the new list is in place, so a listener that calls FirstRequestedKind reads this
  // demand and not the one before.
  if (CustomerController* c = Customer()) OnDemandRequested().Raise(*c);
  SetRequestedItems();
}

// Adds a single line with a count of 1 and keeps the callback for FinishTicketDemand. _delay is
// not set here, so the ticket is held for the last drink demand's delay, or 0 if there was none.
void CustomerDemandController::StartTicketDemand(CollectableType kind, Callback<void()> callback) {
  requestedItems->push_back(BuildableArea::RequestedItem{kind, 1});
  _isActive = false;
  haveTicket = false;
  isDemandStarted = true;
  WatchCountdown();
  _ticketGained = std::move(callback);
  if (CustomerController* c = Customer()) OnDemandRequested().Raise(*c);
  SetRequestedItems();
}

void CustomerDemandController::StartChipDemand(Callback<void()> callback) {
  StartTicketDemand(CollectableType::GameRoomTicket, std::move(callback));
}

void CustomerDemandController::StartDanceTicketDemand(Callback<void()> callback) {
  StartTicketDemand(CollectableType::DanceTicket, std::move(callback));
}

// The object is activated before TurnOn and deactivated only after TurnOff. SetItems follows in
// both cases, so the UI is handed an empty list too.
void CustomerDemandController::SetRequestedItems() {
  GenericInGameResourceUI* ui = inGameResourceUI.Get();
  if (!ui) return;
  if (!requestedItems->empty()) {
    ui->gameObject().SetActive(true);
    ui->TurnOn();
  } else {
    ui->TurnOff();
    ui->gameObject().SetActive(false);
  }
  ui->SetItems(*requestedItems);
}

// Searches from the last line to the first. With Beer 1, Cocktail 1, Beer 2 in the list, a beer
// goes to the third line and leaves it at 1. On false the item has not been touched.
bool CustomerDemandController::GetDrink(Collectable& item) {
  if (!isDemandStarted) return false;  // served, or given up: the waiter keeps the item
  auto& items = *requestedItems;
  for (int i = int(items.size()) - 1; i >= 0; --i) {
    if (items[size_t(i)].collectableType == item.collectableType && items[size_t(i)].needed > 0) {
      // The result is dropped because it tells whether a ticket demand ended, not whether the item
      // was taken. The loop must stop here, as the line may be gone.
      RemoveItem(items[size_t(i)], item, i);
      return true;
    }
  }
  return false;
}

// Clears the display and the ticket flag only; an open demand stays open and keeps its list.
void CustomerDemandController::ResetDemands() {
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->TurnOff();
  haveTicket = false;
}

void CustomerDemandController::CancelDemand() {
  // Remembered before the flag is cleared, so a second cancel, or one after the demand was served,
  // raises no event.
  bool wasOpen = isDemandStarted;
  isDemandStarted = false;
  _isActive = false;
  WatchCountdown();
  _ticketGained = nullptr;
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->TurnOff();
  if (wasOpen)
    if (CustomerController* c = Customer()) OnDemandCancelled().Raise(*c);
}

// Reads the front line, while hand-overs search from the back. kind is left as it was when the
// result is false.
bool CustomerDemandController::FirstRequestedKind(CollectableType& kind) const {
  if (requestedItems->empty()) return false;
  kind = requestedItems->front().collectableType;
  return true;
}

void CustomerDemandController::OnTriggerEnter(Collider& other) {
  if (!isDemandStarted || other.gameObject().layer != kPlayerLayer) return;
  _isActive = true;
  PlayerReferenceHandler* ref = other.gameObject().GetComponent<PlayerReferenceHandler>();
  // Without a handler the reference is empty: the countdown still runs out once, but nothing is
  // taken.
  _playerCarrier = ref ? ref->playerCarrier : Ref<PlayerCarrier>();
  _time = 0.1f;
  WatchCountdown();
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->Show();
}

void CustomerDemandController::OnTriggerExit(Collider& other) {
  if (!isDemandStarted || other.gameObject().layer != kPlayerLayer) return;
  _isActive = false;
  WatchCountdown();
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->Hide(true);
}

// With frames of 0.04 s, _time goes 0.1, 0.06, 0.02, -0.02 and the check falls on the third frame.
// RemoveItem sets the next 0.1 s; a check that finds nothing leaves the countdown at rest until a
// new trigger entry or another hand-over.
void CustomerDemandController::Update() {
  if (!isDemandStarted || !_isActive || _time <= 0) return;
  _time -= Ctx().time().deltaTime;
  WatchCountdown();
  if (_time <= 0)
    if (PlayerCarrier* carrier = _playerCarrier.Get()) CheckPlayerItems(*carrier);
}

bool CustomerDemandController::CheckPlayerItems(PlayerCarrier& carrier) {
  auto& items = *requestedItems;
  for (int i = int(items.size()) - 1; i >= 0; --i) {
    // Starts as true, so a carrier that does not write to it counts as having nothing.
    bool isNull = true;
    Collectable* item = carrier.RemoveCollectable(items[size_t(i)].collectableType, isNull);
    if (isNull || !item) continue;
    RemoveItem(items[size_t(i)], *item, i);
    // One item per call. Going on would use a list that RemoveItem may have shortened or that a
    // callback may have replaced.
    return true;
  }
  return false;
}

// record must be the element at index in requestedItems. For a line of two beers, the first leaves
// needed at 1 and the demand open; the second brings it to 0, the line is erased and, if it was
// the last, FinishDemand runs.
bool CustomerDemandController::RemoveItem(BuildableArea::RequestedItem& record, Collectable& item, int index) {
  // The list may change under the record (a completed ticket calls out), so work on copies.
  std::shared_ptr<std::vector<BuildableArea::RequestedItem>> list = requestedItems;
  --record.needed;
  const int32_t needed = record.needed;
  const CollectableType kind = item.collectableType;
  GetItem(item);
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->RemoveItem(kind);
  _time = 0.1f;
  WatchCountdown();
  if (needed <= 0) {
    // The index is checked again because the event raised in GetItem may have changed the list.
    if (index >= 0 && size_t(index) < list->size()) list->erase(list->begin() + index);
    // A used-up ticket line ends the demand whatever else is listed, and returns before the drink
    // ending below, so OnDemandFinished is not raised for it.
    if (IsTicket(kind)) {
      FinishTicketDemand();
      return true;
    }
  }
  if (list->empty()) {
    if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->TurnOff();
    FinishDemand(kind);
  }
  return false;
}

void CustomerDemandController::GetItem(Collectable& item) {
  if (!IsTicket(item.collectableType)) OnDrinkGet.Raise();
  item.TakeOver(CollectableHolder::Drinking);
  const Ref<Transform>* handRef = collectableHandle.Find(item.collectableType);
  Transform* hand = handRef ? handRef->Get() : nullptr;
  if (!hand) {
    Ctx().log().Error("Customer " + gameObject().Path() + ": no hand for " +
                      DescribeEnum(item.collectableType).NameOf(int32_t(item.collectableType)) +
                      " in collectableHandle; the item is held at the customer's root");
    hand = &transform();
  }
  item.transform().SetParent(hand, true);
  // Tweens left from the previous holder would pull against the three started next.
  item.KillTweens();
  tween::LocalMove(item.transform(), Vec3(0, 0, 0), 0.5f);
  tween::Scale(item.transform(), Vec3(1, 1, 1), 0.5f);
  tween::LocalRotate(item.transform(), Quat(1, 0, 0, 0), 0.5f);
  // The delayed call holds a Ref and nothing of this component, so the item's return does not
  // depend on the customer still being there.
  Ref<Collectable> held = &item;
  Ctx().scheduler().DelayedCall(_delay, [held] {
    Collectable* c = held.Get();
    if (!c || c->placedOn != CollectableHolder::Drinking) return;  // taken over meanwhile
    CollectableManager* m = CollectableManager::Instance();
    if (CollectablePool* pool = m ? m->PoolOf(c->collectableType) : nullptr) pool->SendToPool(*c, true);
  }, Scheduler::TimeBase::Unscaled);
}

void CustomerDemandController::FinishTicketDemand() {
  haveTicket = true;
  isDemandStarted = false;
  WatchCountdown();
  if (_ticketGained) {
    // Emptied before the call, so the callback runs once at most and a new one stored during the
    // call is not wiped.
    auto callback = std::move(_ticketGained);
    _ticketGained = nullptr;
    callback();
  }
  if (CustomerController* c = Customer()) {
    OnDemandCompleted().Raise(*c);
    CustomerController::NotifyServed(*c);  // a token handed over serves the visit, as a drink does
  }
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->TurnOff();
}

// Closes the demand and reports it as served at once, but raises OnDemandFinished only after
// _delay. With a delay of 3 the staff hear of it immediately and the mission moves on 3 seconds
// later.
void CustomerDemandController::FinishDemand(CollectableType kind) {
  isDemandStarted = false;
  WatchCountdown();
  CustomerController* c = Customer();
  if (c) {
    OnDemandCompleted().Raise(*c);
    CustomerController::NotifyServed(*c);
  }
  uint32_t life = c ? c->life() : 0;
  Ctx().scheduler().DelayedCall(*this, _delay, [this, kind, life] {
    // Fires even if a new demand has started since; not into a later visit, though.
    CustomerController* cc = Customer();
    if (cc && cc->life() != life) return;
    OnDemandFinished.Raise(kind);
  }, Scheduler::TimeBase::Unscaled);
}
