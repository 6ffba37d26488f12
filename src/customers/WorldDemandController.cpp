/*
 * Turns the customers' demand events into waiting lists for the staff. Start subscribes to the
 * class-level events; a request puts the customer on the list of its kind and on `_open`, and
 * completion or cancellation takes it off all of them. Taking a customer removes it from its
 * kind's list only, so `_open` still shows demands that are being served. The lists hold
 * references that may stop resolving, so readers check each one before use.
 */
#include "customers/WorldDemandController.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerPool.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Transform.h"
#include "production/BarController.h"
#include "rooms/DanceTicketBase.h"
#include "rooms/GameTicketBase.h"

NC_REGISTER(WorldDemandController, Component) {
  b.Field("drinkBars", &WorldDemandController::drinkBars);
  // The ticket machines set these when they are built, so they are not saved.
  b.Field("gameTicketBase", &WorldDemandController::gameTicketBase).NotSaved();
  b.Field("danceTicketBase", &WorldDemandController::danceTicketBase).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& w = static_cast<const WorldDemandController&>(c);
    for (const auto& [kind, bar] : w.drinkBars) {
      const char* name = DescribeEnum(kind).NameOf(int32_t(kind));
      if (kind != CollectableType::Beer && kind != CollectableType::Cocktail && kind != CollectableType::Vine)
        error("/drinkBars", std::string(name ? name : "?") + " is not a drink");
      else if (bar.handle().IsNone())
        error("/drinkBars", std::string("the bar of ") + (name ? name : "?") + " is empty");
    }
  });
}

namespace {
// Removes every entry of this customer and keeps the order of the rest, which is the order of
// service.
void Erase(std::vector<Ref<CustomerController>>& list, const CustomerController& c) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &c; }),
             list.end());
}
}  // namespace

void WorldDemandController::Start() {
  // Every customer the pool made at load can be waiting at once: the lists hold them all
  // from the start rather than growing while the club fills.
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  if (CustomerPool* pool = gc ? gc->customerPool.Get() : nullptr) {
    // The inner max keeps a negative poolSize from turning into a huge size_t, which reserve would
    // reject.
    const size_t customers = std::max(pool->createdCount(), size_t(std::max(pool->poolSize, 0)));
    for (auto* list : {&drinkCustomers, &chipCustomers, &ticketCustomers, &_open}) list->reserve(customers);
  }
  // The handlers hold a reference instead of `this`: the events belong to the class, not to this
  // component, so they may be raised after it is gone, and the handler then does nothing.
  Ref<WorldDemandController> self = this;
  CustomerDemandController::OnDemandRequested().Subscribe([self](CustomerController& c) {
    if (WorldDemandController* w = self.Get()) w->AddDemand(c);
  });
  CustomerDemandController::OnDemandCompleted().Subscribe([self](CustomerController& c) {
    if (WorldDemandController* w = self.Get()) w->RemoveDemand(c);
  });
  // A demand given up is as good as done for the staff: they stop looking for it.
  CustomerDemandController::OnDemandCancelled().Subscribe([self](CustomerController& c) {
    if (WorldDemandController* w = self.Get()) w->RemoveDemand(c);
  });
}

void WorldDemandController::AddDemand(CustomerController& customer) {
  CustomerDemandController* d = customer.customerDemandController.Get();
  CollectableType kind;
  // The first requested kind alone decides the list; a demand without one is logged and joins
  // none.
  if (!d || !d->FirstRequestedKind(kind)) {
    Ctx().log().Error("WorldDemandController: " + customer.gameObject().Path() + " started a demand with nothing in it");
    return;
  }
  switch (kind) {
    case CollectableType::DanceTicket: ticketCustomers.push_back(&customer); break;
    case CollectableType::GameRoomTicket: chipCustomers.push_back(&customer); break;
    // Everything that is not a ticket is queued as a drink.
    default: drinkCustomers.push_back(&customer); break;
  }
  // Erasing first keeps one entry per customer in `_open`; a customer who asks again moves to the
  // back.
  Erase(_open, customer);
  _open.push_back(&customer);
  // Raised after the lists are updated, so handlers already find the customer in them.
  playerJoin.Raise(customer);
}

void WorldDemandController::RemoveDemand(CustomerController& customer) {
  // The kind is not looked up again: erasing from a list without the customer changes nothing, so
  // all are swept, including the one a waiter may already have emptied of it.
  Erase(drinkCustomers, customer);
  Erase(chipCustomers, customer);
  Erase(ticketCustomers, customer);
  Erase(_open, customer);
  // Cancelled demands come through here too, so listeners cannot read this event as proof of a
  // delivery.
  playerCompletedRequest.Raise(customer);
}

CustomerController* WorldDemandController::TakeFirst(std::vector<Ref<CustomerController>>& list) {
  while (!list.empty()) {
    CustomerController* c = list.front().Get();
    // Erased before the test, so references that no longer resolve are dropped on the way to the
    // first live customer. The result is nullptr if none is left, even when the list was not empty
    // at the call.
    list.erase(list.begin());
    if (c) return c;
  }
  return nullptr;
}

CustomerController* WorldDemandController::GetDrinkCustomer() { return TakeFirst(drinkCustomers); }
CustomerController* WorldDemandController::GetGameTicketCustomer() { return TakeFirst(chipCustomers); }
CustomerController* WorldDemandController::GetDanceTicketCustomer() { return TakeFirst(ticketCustomers); }

GameTicketBase* WorldDemandController::GetGameChipBase() const { return gameTicketBase.Get(); }
DanceTicketBase* WorldDemandController::GetDanceTicketBase() const { return danceTicketBase.Get(); }

BarController* WorldDemandController::BarOf(CollectableType drink) const {
  const Ref<BarController>* bar = drinkBars.Find(drink);
  // A drink without an entry and an entry whose bar does not resolve are handled alike, so callers
  // need to handle nullptr.
  if (!bar || !bar->Get()) {
    const char* name = DescribeEnum(drink).NameOf(int32_t(drink));
    Ctx().log().Error(std::string("WorldDemandController: no bar for ") + (name ? name : "?") + " in drinkBars");
    return nullptr;
  }
  return bar->Get();
}

std::vector<WorldDemandController::OpenDemand> WorldDemandController::OpenDemands() const {
  std::vector<OpenDemand> out;
  for (const auto& r : _open) {
    CustomerController* c = r.Get();
    if (!c) continue;
    CustomerDemandController* d = c->customerDemandController.Get();
    CollectableType kind;
    // The demand is asked again because an entry can outlast its state: one not started, or with
    // no kind left to request, is left out but stays in `_open`.
    if (!d || !d->isDemandStarted || !d->FirstRequestedKind(kind)) continue;
    out.push_back({r, kind, c->transform().position()});
  }
  return out;
}
