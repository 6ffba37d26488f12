/*
 * Runs one game at a time at the head of a line. Wait counts an arrival and starts its chip
 * demand, Update starts a game once HeadReady holds, EndGame sends the player on, and
 * EmptySitPoint then counts it out and pays. _isPlaying stays set from the start of a game until
 * the line has had its chance to move, so no second game begins in between. While _headDone is
 * set, _currentCustomerCount is one higher than the number of customers in _arrived.
 */
#include "rooms/GameRoomController.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerMissionController.h"
#include "game/GameData.h"
#include "levels/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Scheduler.h"
#include "production/CollectableProducer.h"
#include "rooms/RoomLevel.h"
#include "rooms/RoomRules.h"
#include "rooms/WaitingLine.h"

NC_REGISTER(GameRoomController, Component) {
  b.Field("waitPoints", &GameRoomController::waitPoints);
  b.Field("producer", &GameRoomController::producer);
  b.Field("level", &GameRoomController::level).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& r = static_cast<const GameRoomController&>(c);
    RoomRules::MoneyStack(r.producer, error);
    RoomRules::Places(r.waitPoints, "/waitPoints", "the waiting line", error);
    // The token type checked here is also the key under which EmptySitPoint looks up the price.
    RoomRules::TokenMachine(c, CollectableType::GameRoomTicket, error);
  });
}

void GameRoomController::Awake() {
  WaitingLine::MarkEmpty(waitPoints);
  currentPositions.clear();
  // Entry i has to be the standing point of place i, because MoveUp and MoveCustomers are given
  // both lists together.
  for (const CustomerSit& s : waitPoints) currentPositions.push_back(s.sitPoint);
  ReservePlaces(waitPoints.size());
}

// A vector ignores a reserve below its current capacity, so a later call with a smaller number
// takes nothing back.
void GameRoomController::ReservePlaces(size_t places) {
  waitPoints.reserve(places);
  currentPositions.reserve(places);
  _arrived.reserve(places);
}

void GameRoomController::Activate() {
  LevelManager* level = RoomLevel::Active();
  if (!level) {
    Ctx().log().Error("GameRoomController " + gameObject().Path() + ": no active level to register with");
    return;
  }
  level->AddGameRoom(*this);
}

bool GameRoomController::Arrived(const CustomerController& c) const {
  return std::any_of(_arrived.begin(), _arrived.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &c; });
}

bool GameRoomController::Forget(const CustomerController& c) {
  auto it = std::find_if(_arrived.begin(), _arrived.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &c; });
  if (it == _arrived.end()) return false;
  _arrived.erase(it);
  return true;
}

// The _isPlaying test keeps Update from starting the same head's game again on each frame while it
// plays. Arrived holds back a head that has a place but has not been counted by Wait.
bool GameRoomController::HeadReady() const {
  if (_currentCustomerCount <= 0 || _isPlaying || waitPoints.empty() || waitPoints[0].isEmpty) return false;
  const CustomerController* head = waitPoints[0].customerController.Get();
  const CustomerDemandController* d = head ? head->customerDemandController.Get() : nullptr;
  return d && d->haveTicket && Arrived(*head);
}

// The head plays only once it stands at the head place with its chip.
void GameRoomController::Update() {
  if (!HeadReady()) return;
  StartGame(*waitPoints[0].customerController.Get());
}

// The life() value is kept along with the reference: if it has changed when the timer fires,
// EndGame treats the player as gone.
void GameRoomController::StartGame(CustomerController& head) {
  _isPlaying = true;
  head.PlayArcade();
  Ref<CustomerController> who = &head;
  uint32_t life = head.life();
  Ctx().scheduler().DelayedCall(*this, kGameSeconds, [this, who, life] { EndGame(who, life); },
                                Scheduler::TimeBase::Unscaled);
}

// A player that leaves in mid-game does not shorten the wait. The game timer still runs out and
// the move-up step still follows, since only that step clears _isPlaying. Nothing is paid in that
// case, because EmptySitPoint is skipped.
void GameRoomController::EndGame(Ref<CustomerController> head, uint32_t life) {
  CustomerController* c = head.Get();
  bool stillHere = c && c->life() == life && !waitPoints.empty() && waitPoints[0].customerController.Get() == c;
  if (stillHere) {
    // The place stays taken until it is paid, but no longer records the customer: it walks
    // on to its next mission and may queue again, and holds only the place it goes to.
    _headDone = true;
    Forget(*c);
    waitPoints[0].customerController.Reset();
    if (CustomerMissionController* mc = c->customerMissionController.Get()) mc->ForgetRoomPlace(*this);
    c->FinishGameRoomMission();
  }
  Ctx().scheduler().DelayedCall(*this, kMoveUpSeconds, [this, stillHere] {
    if (stillHere) EmptySitPoint(0);
    // A head that gave up its place meanwhile leaves it empty or to a newcomer: the line
    // moves up only past an empty head place.
    if (!waitPoints.empty() && waitPoints[0].isEmpty) {
      WaitingLine::MoveUp(waitPoints, currentPositions);
    }
    _headDone = false;
    _isPlaying = false;
  });
}

CustomerSit* GameRoomController::GetEmptySit(int& index, CustomerController& customer) {
  return WaitingLine::Claim(waitPoints, index, customer);
}

void GameRoomController::FillSitPoint(int index, CustomerController& customer) {
  WaitingLine::Fill(waitPoints, index, customer);
}

// Called once per arrival: _arrived and the count grow together, and HeadReady refuses a customer
// that has not passed through here. Update watches for the chip, so the demand gets no callback.
void GameRoomController::Wait(CustomerController& customer) {
  if (CustomerDemandController* d = customer.customerDemandController.Get()) d->StartChipDemand(nullptr);
  _arrived.push_back(&customer);
  _currentCustomerCount += 1;
}

// After a finished game the place no longer records anyone, and Forget has already run in EndGame.
// The count still falls by one here, for example from 3 to 2, and it does so even when no price is
// found, so the line carries on unpaid.
void GameRoomController::EmptySitPoint(int index) {
  if (index < 0 || size_t(index) >= waitPoints.size()) {
    Ctx().log().Error("GameRoomController " + gameObject().Path() + ": no waiting place " + std::to_string(index));
    return;
  }
  CustomerSit& s = waitPoints[size_t(index)];
  if (CustomerController* c = s.customerController.Get()) Forget(*c);
  WaitingLine::Free(s);
  GameData* data = RoomLevel::Data();
  const int32_t* golds = data ? data->collectableGolds.Find(CollectableType::GameRoomTicket) : nullptr;
  if (!golds) {
    Ctx().log().Error("GameRoomController " + gameObject().Path() +
                      ": GameData.collectableGolds has no price for GameRoomTicket; nothing paid");
  } else {
    // Read when each note is due: by then the line has moved up, so the money appears
    // above the head position.
    Ref<GameRoomController> self = this;
    // With a price of 4 and a level of 1, 5 notes are paid. The position callback holds a Ref and
    // checks the index again, since the room may be gone by the time a note is due. If the place
    // has no standing point, the room's own position is used.
    RoomPayment::Pay(*this, source(), producer, *golds + level, [self, index] {
      GameRoomController* r = self.Get();
      if (!r || size_t(index) >= r->waitPoints.size()) return Vec3(0, 0, 0);
      Transform* t = r->waitPoints[size_t(index)].sitPoint.Get();
      return t ? t->position() : r->transform().position();
    });
  }
  _currentCustomerCount -= 1;
}

void GameRoomController::MoveCustomers() { WaitingLine::MoveCustomers(waitPoints, currentPositions); }

// The new place joins the end of the line. Both lists must grow together, or the indexes of places
// and standing points would no longer match.
void GameRoomController::AddSitPoint(Transform& point) {
  waitPoints.emplace_back(point);
  currentPositions.push_back(&point);
}

// Gives the place up without payment. A customer that has claimed a place but not yet arrived is
// missing from _arrived, so its leaving does not change the count.
void GameRoomController::ReleasePlace(CustomerController& customer) {
  int i = WaitingLine::IndexOf(waitPoints, customer);
  if (i < 0) return;
  if (i == 0 && _headDone) return;  // the finished head's place is freed and paid by the room
  WaitingLine::Free(waitPoints[size_t(i)]);
  if (Forget(customer)) _currentCustomerCount -= 1;
  ++_earlyReleases;
}

// Appends to `out` without clearing it. The pointers lead into waitPoints and last only until that
// vector reallocates. The last value is true only for the head place, from the end of a finished
// game until the move-up step is done.
void GameRoomController::Places(std::vector<PlaceView>& out) const {
  for (size_t i = 0; i < waitPoints.size(); ++i) out.push_back({&waitPoints[i], true, i == 0 && _headDone});
}
