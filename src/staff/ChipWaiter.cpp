/*
 * Runs the token version of the waiter's round by overriding steps of the base class. The base
 * Update picks a customer through GetCustomer and calls MoveToDrink, which walks to the machine;
 * GetTicket then hands the result to TakeItem, which carries the token off or tries again.
 * customerType selects both the waiting list and the machine. Callbacks hold a Ref to the waiter,
 * and mission and visit numbers weed out stale ones.
 */
#include "staff/ChipWaiter.h"

#include "collectables/Collectable.h"
#include "collectables/CollectPoint.h"
#include "customers/CustomerController.h"
#include "customers/WorldDemandController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Scheduler.h"
#include "rooms/DanceTicketBase.h"
#include "rooms/GameTicketBase.h"
#include "staff/WaiterMoveController.h"

NC_ENUM_DEFINE(ChipWaiter::CustomerType, {"Chip", 0}, {"Ticket", 1})

NC_REGISTER(ChipWaiter, WaiterController) {
  b.Field("customerType", &ChipWaiter::customerType);
  b.Validate([](const Component& c, const auto& error) {
    auto& w = static_cast<const ChipWaiter&>(c);
    if (WaiterController::IsTemplateRoot(c.gameObject())) return;
    bool found = false;
    // A dance-ticket machine is also a GameTicketBase, so the cast tells them apart: if the club
    // has only a dance machine, the cast gives true against false for a Chip waiter, and the error
    // is raised.
    for (GameObject* root : WaiterController::ClubRoots(c.gameObject().scene()))
      for (auto* m : root->GetComponentsInChildren<GameTicketBase>(true))
        if ((dynamic_cast<DanceTicketBase*>(m) != nullptr) == (w.customerType == ChipWaiter::CustomerType::Ticket)) found = true;
    if (!found)
      error("/customerType", w.customerType == ChipWaiter::CustomerType::Chip
                                 ? "the club has no chip machine (GameTicketBase) for this waiter to fetch chips from"
                                 : "the club has no dance-ticket machine (DanceTicketBase) for this waiter to fetch tickets from");
  });
}

const std::vector<Ref<CustomerController>>* ChipWaiter::WaitingList() const {
  WorldDemandController* w = worldDemandController.Get();
  if (!w) return nullptr;
  return customerType == CustomerType::Chip ? &w->chipCustomers : &w->ticketCustomers;
}

CustomerController* ChipWaiter::GetCustomer() {
  WorldDemandController* w = worldDemandController.Get();
  const auto* list = WaitingList();
  if (!w || !list || list->empty()) return nullptr;
  return customerType == CustomerType::Chip ? w->GetGameTicketCustomer() : w->GetDanceTicketCustomer();
}

GameTicketBase* ChipWaiter::GetTarget() const {
  WorldDemandController* w = worldDemandController.Get();
  if (!w) return nullptr;
  if (customerType == CustomerType::Chip) return w->gameTicketBase.Get();
  return w->danceTicketBase.Get();
}

// The kind is ignored, since this waiter uses a single machine; with no machine or collect point
// the answer is false.
bool ChipWaiter::ItemAvailableFor(CollectableType) const {
  GameTicketBase* machine = GetTarget();
  CollectPoint* cp = machine ? machine->collectPoint.Get() : nullptr;
  return cp && cp->HasCollectable();
}

void ChipWaiter::MoveToDrink() {
  isInMission = true;
  Walking(true);
  waiterState = WaiterState::GotoDrink;
  GameTicketBase* machine = GetTarget();
  Transform* point = machine ? machine->waiterCollectPoint.Get() : nullptr;
  // DropCustomer clears isInMission again, so the next Update can pick another customer instead of
  // the waiter staying stuck in GotoDrink.
  if (!point) {
    const char* what = customerType == CustomerType::Chip ? "chip machine" : "dance-ticket machine";
    DropCustomer(machine ? std::string("the ") + what + " has no waiterCollectPoint to stand at"
                         : std::string("no ") + what + " is registered with the world demand controller");
    return;
  }
  Ref<GameTicketBase> machineRef = machine;
  Ref<ChipWaiter> self = this;
  WalkToSource(*point, [self, machineRef] {
    ChipWaiter* w = self.Get();
    if (!w) return;
    if (GameTicketBase* m = machineRef.Get()) w->GetTicket(*m);
    w->Walking(false);
  });
}

void ChipWaiter::GetTicket(GameTicketBase& machine) {
  Ref<GameTicketBase> machineRef = machine;
  Ref<ChipWaiter> self = this;
  TakeItem(machine.GetTicket(), [self, machineRef] {
    ChipWaiter* w = self.Get();
    GameTicketBase* m = machineRef.Get();
    if (w && m) w->GetTicket(*m);
  });
}

void ChipWaiter::CheckRequest(CustomerController& customer) { WaiterController::CheckRequest(customer); }

// Unlike the base search, this leaves _try alone and never calls GoToTrash. A match resumes by
// state: GoToCustomer walks to the new customer, GotoDrink heads for the machine again.
void ChipWaiter::SearchNewCustomer() {
  if (const auto* list = WaitingList(); list && FindCustomer(*list)) return;
  Walking(false);
  if (WaiterMoveController* m = waiterMoveController.Get()) m->StopMovement();
  // Ends a pending retry at the machine, so it takes no token while nobody is waiting for one.
  _atSource = false;
  // TakeNewCustomer raises _mission, so a search left over from an earlier customer ends instead
  // of acting on the new one.
  uint32_t mission = _mission;
  Ref<ChipWaiter> self = this;
  Ctx().scheduler().DelayedCall(*this, kStepDelay, [self, mission] {
    ChipWaiter* w = self.Get();
    if (w && mission == w->_mission) w->SearchNewCustomer();
  }, Scheduler::TimeBase::Unscaled);
}
