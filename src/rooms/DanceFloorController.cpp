/*
 * Takes customers through two sets of places: Wait counts an arrival in the line, Update polls the
 * head, Admit passes it from the line to the dance spots, and StartDancing ends its dance with a
 * payment. _isPlaying covers a whole admission, while _headSent marks only its last stretch, when
 * the head has been sent off but its line place is still taken. In that stretch
 * _currentCustomerCount still includes the sent head although _arrived does not. The delayed steps
 * check the customer again, since it may have left in the meantime.
 */
#include "rooms/DanceFloorController.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerMissionController.h"
#include "game/GameData.h"
#include "levels/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Scheduler.h"
#include "production/CollectableProducer.h"
#include "rooms/RoomLevel.h"
#include "rooms/RoomRules.h"
#include "rooms/WaitingLine.h"

NC_REGISTER(DanceFloorController, Component) {
  b.Field("producer", &DanceFloorController::producer);
  b.Field("dancePoints", &DanceFloorController::dancePoints);
  b.Field("waitPoints", &DanceFloorController::waitPoints);
  b.Field("level", &DanceFloorController::level).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& f = static_cast<const DanceFloorController&>(c);
    RoomRules::MoneyStack(f.producer, error);
    RoomRules::Places(f.dancePoints, "/dancePoints", "the dance spot list", error);
    RoomRules::Places(f.waitPoints, "/waitPoints", "the waiting line", error);
    // The token type has to stay the same here, in the demand that Wait starts and in the price
    // lookup of EmptySitPoint.
    RoomRules::TokenMachine(c, CollectableType::DanceTicket, error);
  });
}

void DanceFloorController::Awake() {
  WaitingLine::MarkEmpty(dancePoints);
  WaitingLine::MarkEmpty(waitPoints);
  // Derived from waitPoints and therefore not a registered field: entry i is the standing point of
  // line place i, and AddSitPoint extends both lists together.
  currentPositions.clear();
  for (const CustomerSit& s : waitPoints) currentPositions.push_back(s.sitPoint);
  ReservePlaces(waitPoints.size());
}

// The line's places; the customers on the floor are still counted as arrived.
void DanceFloorController::ReservePlaces(size_t places) {
  waitPoints.reserve(places);
  currentPositions.reserve(places);
  _arrived.reserve(places + dancePoints.size());
}

void DanceFloorController::Activate() {
  LevelManager* level = RoomLevel::Active();
  if (!level) {
    Ctx().log().Error("DanceFloorController " + gameObject().Path() + ": no active level to register with");
    return;
  }
  level->AddDanceFloor(*this);
}

bool DanceFloorController::Arrived(const CustomerController& c) const {
  return std::any_of(_arrived.begin(), _arrived.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &c; });
}

// The result tells whether the customer had been counted, so that ReleasePlace lowers the count
// only for one that had arrived.
bool DanceFloorController::Forget(const CustomerController& c) {
  auto it = std::find_if(_arrived.begin(), _arrived.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &c; });
  if (it == _arrived.end()) return false;
  _arrived.erase(it);
  return true;
}

// A ticket alone is not enough: the head must also have been counted by Wait, and no other
// admission may be under way.
bool DanceFloorController::HeadReady() const {
  if (_currentCustomerCount <= 0 || _isPlaying || waitPoints.empty() || waitPoints[0].isEmpty) return false;
  const CustomerController* head = waitPoints[0].customerController.Get();
  const CustomerDemandController* d = head ? head->customerDemandController.Get() : nullptr;
  return d && d->haveTicket && Arrived(*head);
}

void DanceFloorController::Update() {
  if (!HeadReady()) return;
  Admit(*waitPoints[0].customerController.Get());
}

// Two nested timers carry the admission. The inner one is started even when the head has gone,
// because only it clears _isPlaying and so lets the next admission begin.
void DanceFloorController::Admit(CustomerController& head) {
  _isPlaying = true;
  Ref<CustomerController> who = &head;
  uint32_t life = head.life();
  Ctx().scheduler().DelayedCall(*this, kSendSeconds, [this, who, life] {
    CustomerController* c = who.Get();
    // The same object with a different life() value counts as another customer, so both must
    // match, and the customer must still be the one recorded at place 0.
    bool stillHead = c && c->life() == life && !waitPoints.empty() && waitPoints[0].customerController.Get() == c;
    if (stillHead) {
      // Its line place is freed shortly, and no longer records it: it holds only its spot.
      _headSent = true;
      Forget(*c);
      waitPoints[0].customerController.Reset();
      c->GotoDanceArea();
    }
    Ctx().scheduler().DelayedCall(*this, kMoveUpSeconds, [this, stillHead] {
      // The record is already cleared, so this only frees the place and lowers the count, for
      // example from 3 to 2 with two others waiting. A head that left early was counted out by
      // ReleasePlace, and doing it here again would count it out twice.
      if (stillHead) EmptyWaitPoint(0);
      // Past a head that gave its place up meanwhile, only an empty head place moves up.
      if (!waitPoints.empty() && waitPoints[0].isEmpty) WaitingLine::MoveUp(waitPoints, currentPositions);
      _headSent = false;
      _isPlaying = false;
    });
  }, Scheduler::TimeBase::Unscaled);
}

CustomerSit* DanceFloorController::GetEmptySit(int& index, CustomerController& customer) {
  return WaitingLine::Claim(waitPoints, index, customer);
}

CustomerSit* DanceFloorController::GetEmptyDancePoints(int& index, CustomerController& customer) {
  return WaitingLine::Claim(dancePoints, index, customer);
}

void DanceFloorController::FillSitPoint(int index, CustomerController& customer) {
  WaitingLine::Fill(dancePoints, index, customer);
}

void DanceFloorController::FillWaitPoint(int index, CustomerController& customer) {
  WaitingLine::Fill(waitPoints, index, customer);
}

// Must run once per arrival, as each call adds one to the count. The demand gets no callback
// because Update watches haveTicket itself.
void DanceFloorController::Wait(CustomerController& customer) {
  if (CustomerDemandController* d = customer.customerDemandController.Get()) d->StartDanceTicketDemand(nullptr);
  _arrived.push_back(&customer);
  _currentCustomerCount += 1;
}

// Lowers the count even if the place records nobody, which is the case for a head already sent on.
// Call it only for a place whose customer is still in the count.
void DanceFloorController::EmptyWaitPoint(int index) {
  if (index < 0 || size_t(index) >= waitPoints.size()) return;
  CustomerSit& s = waitPoints[size_t(index)];
  if (CustomerController* c = s.customerController.Get()) Forget(*c);
  WaitingLine::Free(s);
  _currentCustomerCount -= 1;
}

void DanceFloorController::StartDancing(CustomerController& customer) {
  Ref<CustomerController> who = &customer;
  uint32_t life = customer.life();
  Ctx().scheduler().DelayedCall(*this, kDanceSeconds, [this, who, life] {
    CustomerController* c = who.Get();
    if (!c || c->life() != life || WaitingLine::IndexOf(dancePoints, *c) < 0) return;  // gave its spot up
    // Comes first because EmptySitPoint finds the spot, and with it the place to pay at, through
    // the customer recorded there.
    EmptySitPoint(*c);
    if (CustomerMissionController* mc = c->customerMissionController.Get()) mc->ForgetRoomPlace(*this);
    c->FinishGameRoomMission();
  }, Scheduler::TimeBase::Unscaled);
}

// With a price of 3 and a level of 2, 5 notes are paid at the spot. Without a price the spot is
// freed all the same. The count is left alone here: it already fell when the line place was freed.
void DanceFloorController::EmptySitPoint(CustomerController& customer) {
  int i = WaitingLine::IndexOf(dancePoints, customer);
  if (i < 0) return;
  CustomerSit& s = dancePoints[size_t(i)];
  Ref<Transform> point = s.sitPoint;
  WaitingLine::Free(s);
  GameData* data = RoomLevel::Data();
  const int32_t* golds = data ? data->collectableGolds.Find(CollectableType::DanceTicket) : nullptr;
  if (!golds)
    Ctx().log().Error("DanceFloorController " + gameObject().Path() +
                      ": GameData.collectableGolds has no price for DanceTicket; nothing paid");
  else
    RoomPayment::PayAt(*this, source(), producer, *golds + level, point);
}

void DanceFloorController::MoveCustomers() { WaitingLine::MoveCustomers(waitPoints, currentPositions); }

void DanceFloorController::AddSitPoint(Transform& point) {
  // Places hands out pointers into this vector, and growing past the capacity set by ReservePlaces
  // would invalidate them.
  waitPoints.emplace_back(point);
  currentPositions.push_back(&point);
}

// Gives up without payment whatever the customer holds, be it a spot or a line place. A customer
// still walking to the line has a place but was never counted, so the count falls only if Forget
// finds it. Giving up a dance spot alone does not add to _earlyReleases.
void DanceFloorController::ReleasePlace(CustomerController& customer) {
  int spot = WaitingLine::IndexOf(dancePoints, customer);
  if (spot >= 0) WaitingLine::Free(dancePoints[size_t(spot)]);
  int i = WaitingLine::IndexOf(waitPoints, customer);
  if (i < 0 || (i == 0 && _headSent)) return;  // the sent head's place is freed by the admission
  WaitingLine::Free(waitPoints[size_t(i)]);
  if (Forget(customer)) _currentCustomerCount -= 1;
  ++_earlyReleases;
}

void DanceFloorController::Places(std::vector<PlaceView>& out) const {
  for (size_t i = 0; i < waitPoints.size(); ++i) out.push_back({&waitPoints[i], true, i == 0 && _headSent});
  for (const CustomerSit& s : dancePoints) out.push_back({&s, false, false});
}
