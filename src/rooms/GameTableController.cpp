/*
 * Runs a table where each customer plays on its own timer, with no line and no turns. Wait asks
 * for a chip, the chip callback leads to StartPlaying, and its timer ends in EmptySitPoint, which
 * frees the place and pays. Derived tables shape this through the hooks Register, OnArrival,
 * OnGameStart and OnLastCustomerGone. The last of these runs when the count of arrived customers
 * falls to zero, whether through a finished game or through ReleasePlace.
 */
#include "rooms/GameTableController.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerMissionController.h"
#include "game/GameData.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Scheduler.h"
#include "production/CollectableProducer.h"
#include "rooms/RoomLevel.h"
#include "rooms/RoomRules.h"
#include "rooms/WaitingLine.h"

NC_REGISTER(GameTableController, Component) {
  b.Field("waitPoints", &GameTableController::waitPoints);
  b.Field("producer", &GameTableController::producer);
  b.Field("level", &GameTableController::level).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& t = static_cast<const GameTableController&>(c);
    RoomRules::MoneyStack(t.producer, error);
    RoomRules::Places(t.waitPoints, "/waitPoints", "the table's place list", error);
    RoomRules::TokenMachine(c, CollectableType::GameRoomTicket, error);
  });
}

// Nobody moves up at a table, so there is no separate list of standing points to build.
void GameTableController::Awake() {
  WaitingLine::MarkEmpty(waitPoints);
  ReservePlaces(waitPoints.size());
}

void GameTableController::ReservePlaces(size_t places) {
  waitPoints.reserve(places);
  _arrived.reserve(places);
}

// Each derived table registers through its own LevelManager call in Register. The error takes its
// name from GetClass(), so it shows which kind of table failed.
void GameTableController::Activate() {
  LevelManager* level = RoomLevel::Active();
  if (!level) {
    Ctx().log().Error(std::string(GetClass().name) + " " + gameObject().Path() + ": no active level to register with");
    return;
  }
  Register(*level);
}

CustomerSit* GameTableController::GetEmptySit(int& index, CustomerController& customer) {
  return WaitingLine::Claim(waitPoints, index, customer);
}

void GameTableController::FillSitPoint(int index, CustomerController& customer) {
  WaitingLine::Fill(waitPoints, index, customer);
}

// The callback may run after the table or the customer is gone, so it holds Refs and the life()
// value instead of the plain references. If life() has changed, the object is no longer the
// customer that asked, and no game starts.
void GameTableController::Wait(CustomerController& customer) {
  Ref<GameTableController> self = this;
  Ref<CustomerController> who = &customer;
  uint32_t life = customer.life();
  if (CustomerDemandController* d = customer.customerDemandController.Get())
    d->StartChipDemand([self, who, life] {
      GameTableController* t = self.Get();
      CustomerController* c = who.Get();
      if (t && c && c->life() == life) t->StartPlaying(*c);
    });
  OnArrival(customer);
  _arrived.push_back(&customer);
  _currentCustomerCount += 1;
}

// Can be under way for several customers at once, as nothing here waits for another game to end.
void GameTableController::StartPlaying(CustomerController& customer) {
  OnGameStart(customer);
  Ref<CustomerController> who = &customer;
  uint32_t life = customer.life();
  Ctx().scheduler().DelayedCall(*this, kGameSeconds, [this, who, life] {
    CustomerController* c = who.Get();
    if (!c || c->life() != life || WaitingLine::IndexOf(waitPoints, *c) < 0) return;  // gave its place up
    // Must run while the place still records the customer; otherwise EmptySitPoint would find no
    // place and return without paying.
    EmptySitPoint(*c);
    if (CustomerMissionController* mc = c->customerMissionController.Get()) mc->ForgetRoomPlace(*this);
    c->FinishGameRoomMission();
  }, Scheduler::TimeBase::Unscaled);
}

bool GameTableController::Forget(const CustomerController& c) {
  auto it = std::find_if(_arrived.begin(), _arrived.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &c; });
  if (it == _arrived.end()) return false;
  _arrived.erase(it);
  return true;
}

// Expects a customer that Wait has counted, since the count falls whatever Forget returns. With
// two players, the first to finish takes it from 2 to 1 and the second from 1 to 0, which calls
// OnLastCustomerGone.
void GameTableController::EmptySitPoint(CustomerController& customer) {
  int i = WaitingLine::IndexOf(waitPoints, customer);
  if (i < 0) return;
  CustomerSit& s = waitPoints[size_t(i)];
  // Taken before the place is freed, because the payment appears where the customer sat.
  Ref<Transform> point = s.sitPoint;
  WaitingLine::Free(s);
  GameData* data = RoomLevel::Data();
  const int32_t* golds = data ? data->collectableGolds.Find(CollectableType::GameRoomTicket) : nullptr;
  if (!golds)
    Ctx().log().Error(std::string(GetClass().name) + " " + gameObject().Path() +
                      ": GameData.collectableGolds has no price for GameRoomTicket; nothing paid");
  else
    RoomPayment::PayAt(*this, source(), producer, *golds + level, point);
  Forget(customer);
  _currentCustomerCount -= 1;
  if (_currentCustomerCount == 0) OnLastCustomerGone();
}

void GameTableController::AddSitPoint(Transform& point) { waitPoints.emplace_back(point); }

void GameTableController::ReleasePlace(CustomerController& customer) {
  int i = WaitingLine::IndexOf(waitPoints, customer);
  if (i < 0) return;
  WaitingLine::Free(waitPoints[size_t(i)]);
  // A customer still walking to its place was never counted. Lowering the count for it could reach
  // zero while another is playing and call OnLastCustomerGone too early.
  if (Forget(customer)) {
    _currentCustomerCount -= 1;
    if (_currentCustomerCount == 0) OnLastCustomerGone();
  }
}

// Both flags are false for each place: a table has no line and no head that is being handed on.
void GameTableController::Places(std::vector<PlaceView>& out) const {
  for (const CustomerSit& s : waitPoints) out.push_back({&s, false, false});
}
