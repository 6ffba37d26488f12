/*
 * Carries out one customer's missions, one at a time. StartMission stores the mission and branches
 * on its type; the table and room steps give up the places held, claim a new one, walk there and
 * act on arrival, and go through RetryLater when nothing is free. _claimedTable and _claimedSeat
 * record a table seat, _room and _roomStage a room place, and ReleasePlaces hands both back.
 * Callbacks of walks and retries compare the customer's life, and the mission or place they were
 * made for, because the customer may have moved on by then. A drink demand ends in
 * FinishDemandMission, which asks the customer for its next mission.
 */
#include "customers/CustomerMissionController.h"

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerMoveController.h"
#include "customers/CustomerSit.h"
#include "customers/MissionBundle.h"
#include "customers/TableController.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/schedule/Scheduler.h"
#include "platform/core/Transform.h"
#include "rooms/BlackJackController.h"
#include "rooms/DanceFloorController.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "rooms/PoleDanceController.h"

namespace {
// Falls back to "?" for a value without a name, since a null pointer must not be appended to a
// std::string.
const char* KindName(CollectableType t) {
  const char* n = DescribeEnum(t).NameOf(int32_t(t));
  return n ? n : "?";
}
}  // namespace

NC_REGISTER(CustomerMissionController, Component) {
  b.Field("customerMoveController", &CustomerMissionController::customerMoveController);
  b.Field("customerDemandController", &CustomerMissionController::customerDemandController);
  b.Validate([](const Component& c, const auto& error) {
    auto& m = static_cast<const CustomerMissionController&>(c);
    if (m.customerMoveController.handle().IsNone()) error("/customerMoveController", "is required");
    if (m.customerDemandController.handle().IsNone()) error("/customerDemandController", "is required");
  });
}

TableController* CustomerMissionController::claimedTable() const { return _claimedTable.Get(); }
TableController* CustomerMissionController::lastSitTable() const { return _lastSitTable.Get(); }

// Found on the same object, like the demand's: the customer's settings refer to this one.
void CustomerMissionController::Awake() {
  if (!customerController) customerController = GetComponent<CustomerController>();
  if (!customerController) Ctx().log().Error("CustomerMissionController " + gameObject().Path() + ": no CustomerController on its object");
}

void CustomerMissionController::Start() {
  // Reserving 0 changes nothing; the call is here for the subscription, in case Wire has not run
  // yet.
  Wire(0);
  Level();
}

// May be called again with a larger exit count: the reserve is repeated but the subscription is
// made once. A second subscription would ask for two missions at the end of each drink demand.
void CustomerMissionController::Wire(size_t exits) {
  _exits.reserve(exits);
  if (_wired) return;
  _wired = true;
  if (CustomerDemandController* d = customerDemandController.Get())
    d->OnDemandFinished.Subscribe([this](CollectableType kind) { FinishDemandMission(kind); });
}

// Caches the active level once it is found. While a link of the chain is missing it returns null
// and the next call looks again, so callers must test the result.
LevelManager* CustomerMissionController::Level() {
  if (!_levelController) {
    GameManager* gm = GameManager::Instance();
    GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
    LevelController* lc = gc ? gc->levelController.Get() : nullptr;
    if (lc) _levelController = lc->activeLevel;
  }
  return _levelController.Get();
}

// False means that no walk began, either for want of a move controller or because StartMove
// refused, and the caller then has to deal with the customer.
bool CustomerMissionController::Walk(Transform& to, Callback<void()> onArrival) {
  CustomerMoveController* move = customerMoveController.Get();
  return move && move->StartMove(to, std::move(onArrival));
}

// Retries run on real time and are not cancelled; each checks that the customer is still
// on the mission that asked for it. Meanwhile the customer waits where it stands, no
// longer keeping to the point of its last place: a finished line head would otherwise
// hold the head's point against the customer walking into that place.
void CustomerMissionController::RetryLater(void (CustomerMissionController::*step)()) {
  if (CustomerMoveController* move = customerMoveController.Get()) move->StandStill();
  // Held weakly, so a waiting retry does not keep a finished mission alive. An expired one locks
  // to null and no longer equals the current mission.
  std::weak_ptr<CustomerMission> mission = _currentMission;
  CustomerController* c = Customer();
  uint32_t life = c ? c->life() : 0;
  Ctx().scheduler().DelayedCall(*this, 1.0f, [this, step, mission, life] {
    CustomerController* cc = Customer();
    if (!cc || cc->life() != life || cc->isFinished() || cc->isLeaving()) return;
    if (mission.lock() != _currentMission) return;
    (this->*step)();
  }, Scheduler::TimeBase::Unscaled);
}

void CustomerMissionController::StartMission(std::shared_ptr<CustomerMission> mission) {
  // Settled first, before the new mission's step can reach ReleasePlaces and give the seat up as
  // an ordinary room place.
  PayPoleSeatIfWatched();
  // Replacing the pointer is also what makes the old mission's retries and room arrivals stale, as
  // they compare against it.
  _currentMission = std::move(mission);
  CustomerController* c = Customer();
  if (!_currentMission || !c) return;
  CustomerMission& m = *_currentMission;
  switch (m.missionType) {
    case MissionType::Move: {
      Transform* to = m.destination.Get();
      if (!to) {
        c->LeaveByExit("a Move mission has no destination");
        return;
      }
      if (!Walk(*to, nullptr)) c->LeaveByExit("cannot walk to " + to->gameObject().Path());
      return;
    }
    case MissionType::Sit:
      c->OnSit.Raise();
      c->SetHeight(0.5f);
      return;
    case MissionType::Demand: {
      // This shared_ptr points at the mission's list but owns the whole mission, so the list stays
      // valid for the demand controller even after _currentMission is replaced.
      auto items = std::shared_ptr<std::vector<BuildableArea::RequestedItem>>(_currentMission, &m.requestedItems);
      LevelManager* level = Level();
      MissionBundle* bundle = level ? level->missionBundle.Get() : nullptr;
      // An empty list could never be served: only a handed-over item ends a drink demand, and no
      // item would match.
      if (items->empty()) {
        c->LeaveByExit("a Demand mission has no drink (no built bar serves a drink with a weight above 0)");
        return;
      }
      // One unserved kind is enough to send the customer away. Without a level or bundle the test
      // is skipped and the demand starts.
      for (const auto& line : *items)
        if (bundle && !bundle->IsDrinkActive(line.collectableType)) {
          c->LeaveByExit(std::string("asks for ") + KindName(line.collectableType) + ", which no built bar serves");
          return;
        }
      if (CustomerDemandController* d = customerDemandController.Get()) d->ActivateDemand(items, m.delay);
      return;
    }
    case MissionType::GoToTable: GotoTable(); return;
    case MissionType::GoToPoleDance: GotoPoleDance(); return;
    case MissionType::GoToDance: GoToDance(); return;
    case MissionType::GoToGameRoom: GoToGameRoom(); return;
    case MissionType::Exit: GotoExit(); return;
    case MissionType::BlackJack: GoToBlackJack(); return;
    case MissionType::Foosball: GotoFoosball(); return;
    case MissionType::GoToBar:
    default: return;
  }
}

void CustomerMissionController::FinishDemandMission(CollectableType kind) {
  // _lastSitTable is set on arrival only, so a seat is emptied here just for a customer who
  // reached it. The records are cleared before GetMission, or the next step's ReleasePlaces would
  // release the same seat again.
  if (TableController* table = _lastSitTable.Get()) {
    if (_claimedTable.Get() == table && _claimedSeat >= 0) table->EmptySitPoint(_claimedSeat, kind);
    _lastSitTable.Reset();
    _claimedTable.Reset();
    _claimedSeat = -1;
  }
  if (CustomerController* c = Customer()) c->GetMission();
}

// Takes the first table in level order that offers a seat. If the first table is full and the
// second offers seat 2, index becomes 2 and the second table is recorded as claimed.
void CustomerMissionController::GotoTable() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  ReleasePlaces();  // one seat per customer
  TableController* found = nullptr;
  CustomerSit* sit = nullptr;
  if (level)
    for (const Ref<TableController>& ref : level->tableControllers) {
      TableController* table = ref.Get();
      if (!table) continue;
      int i = -1;
      CustomerSit* s = table->GetEmptySit(i, *c);
      if (i != -1) {
        index = i;
        found = table;
        sit = s;
        break;
      }
    }
  if (!found) {
    index = -1;
    RetryLater(&CustomerMissionController::GotoTable);
    return;
  }
  // Recorded before the seat's point is checked, so that ReleasePlaces can give the seat back even
  // if the walk never starts.
  _claimedTable = found;
  _claimedSeat = index;
  Transform* point = sit->sitPoint.Get();
  if (!point) {
    c->LeaveByExit("seat " + std::to_string(index) + " of " + found->gameObject().Path() + " has no sitPoint");
    return;
  }
  _currentMission->destination = point;
  Ref<TableController> table = found;
  uint32_t life = c->life();
  bool ok = Walk(*point, [this, table, life] {
    CustomerController* cc = Customer();
    // A claim that was released or moved to another table since then makes this arrival void.
    if (!cc || cc->life() != life || _claimedTable != table) return;
    _lastSitTable = table;
    cc->Sit(0.3f);
  });
  if (!ok) c->LeaveByExit("cannot walk to seat " + std::to_string(_claimedSeat) + " of " + found->gameObject().Path());
}

// Claims a place in the first area that offers one, and writes index and the mission's
// destination. On failure the destination keeps its earlier value, so callers must test the
// returned area as well as the point. GetEmptySit has to return a seat whenever it sets i, because
// s is used without a test.
template <class T>
T* CustomerMissionController::FindEmptySit(const std::vector<Ref<T>>& list) {
  CustomerController* c = Customer();
  if (!c || !_currentMission) return nullptr;
  for (const Ref<T>& ref : list) {
    T* area = ref.Get();
    if (!area) continue;
    int i = -1;
    CustomerSit* s = area->GetEmptySit(i, *c);
    if (i == -1) continue;
    index = i;
    _currentMission->destination = s->sitPoint;
    return area;
  }
  index = -1;
  return nullptr;
}

void CustomerMissionController::HoldRoom(Component& room) {
  _room = &room;
  _roomStage = RoomStage::Walking;
}

// The caller must have checked the customer and the mission and have claimed the place already.
// arrive is a plain function pointer and cannot capture, so it works from the room and customer
// passed to it.
template <class T>
void CustomerMissionController::WalkToRoom(T& room, Transform& point, void (*arrive)(T&, CustomerController&)) {
  CustomerController* c = Customer();
  // Held before the walk begins, so ReleasePlaces can free the place of a customer still on the
  // way.
  HoldRoom(room);
  Ref<T> target = &room;
  uint32_t life = c->life();
  std::weak_ptr<CustomerMission> mission = _currentMission;
  bool ok = Walk(point, [this, target, life, mission, arrive] {
    CustomerController* cc = Customer();
    T* r = target.Get();
    if (!cc || !r || cc->life() != life || mission.lock() != _currentMission) return;
    if (_room.Get() != r || _roomStage != RoomStage::Walking) return;  // given up meanwhile
    // Set before arrive runs: if the room sends the customer on from inside that call, the later
    // stage must not be overwritten.
    _roomStage = RoomStage::Arrived;
    arrive(*r, *cc);
  });
  if (!ok) c->LeaveByExit("cannot walk to " + point.gameObject().Path());
}

// A watcher whose next mission starts before its seat was released pays now, once: the
// seat's release and the next mission fall due at the same moment on two clocks.
void CustomerMissionController::PayPoleSeatIfWatched() {
  // Customers still walking to the seat have watched nothing and are skipped.
  if (_roomStage != RoomStage::Arrived) return;
  auto* stage = dynamic_cast<PoleDanceController*>(_room.Get());
  CustomerController* c = Customer();
  if (!stage || !c) return;
  // Cleared before the seat is emptied, so the watch timer finds another held room and does not
  // pay a second time.
  _room.Reset();
  _roomStage = RoomStage::None;
  stage->EmptySitPoint(*c);
}

void CustomerMissionController::GotoPoleDance() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  ReleasePlaces();
  PoleDanceController* stage = level ? FindEmptySit(level->poleDanceControllers) : nullptr;
  Transform* point = _currentMission->destination.Get();
  if (!stage || !point) {
    RetryLater(&CustomerMissionController::GotoPoleDance);
    return;
  }
  WalkToRoom<PoleDanceController>(*stage, *point, [](PoleDanceController& s, CustomerController& cc) {
    cc.Sit(PoleDanceController::kSitHeight);
    CustomerMissionController* mc = cc.customerMissionController.Get();
    // Read on arrival, so the watching time excludes the walk: a delay of 20 empties the seat 20
    // seconds after sitting down. Without a mission it is 0.
    float watch = mc && mc->currentMission() ? mc->currentMission()->delay : 0;
    Ref<PoleDanceController> seat = &s;
    Ref<CustomerController> who = &cc;
    uint32_t life = cc.life();
    Ctx().scheduler().DelayedCall(s, watch, [seat, who, life] {
      CustomerController* w = who.Get();
      PoleDanceController* p = seat.Get();
      if (!w || !p || w->life() != life) return;
      CustomerMissionController* m = w->customerMissionController.Get();
      if (!m || m->heldRoom() != p) return;  // already paid when its next mission began
      // Forgotten first, so that a mission started by the payment does not find the seat still
      // held and pay again.
      m->ForgetRoomPlace(*p);
      p->EmptySitPoint(*w);
    }, Scheduler::TimeBase::Unscaled);
  });
}

// Claims a place in a floor's line, not a spot to dance on; GotoDanceArea takes the spot later.
void CustomerMissionController::GoToDance() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  ReleasePlaces();
  DanceFloorController* floor = level ? FindEmptySit(level->danceFloorControllers) : nullptr;
  Transform* point = _currentMission->destination.Get();
  if (!floor || !point) {
    RetryLater(&CustomerMissionController::GoToDance);
    return;
  }
  WalkToRoom<DanceFloorController>(*floor, *point, [](DanceFloorController& f, CustomerController& cc) { f.Wait(cc); });
}

// The lines of all game rooms fill place by place: every room's front place before any
// second place.
void CustomerMissionController::GoToGameRoom() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  ReleasePlaces();
  GameRoomController* found = nullptr;
  Transform* point = nullptr;
  // The first room's line sets how many places are tried. Two rooms A and B with two places each
  // are tried as A0, B0, A1, B1; a room with a shorter line is passed over once i exceeds it.
  if (level && !level->gameRoomControllers.empty())
    if (GameRoomController* first = level->gameRoomControllers.front().Get())
      for (size_t i = 0; i < first->waitPoints.size() && !found; ++i)
        for (const Ref<GameRoomController>& ref : level->gameRoomControllers) {
          GameRoomController* room = ref.Get();
          if (!room || i >= room->waitPoints.size() || !room->waitPoints[i].isEmpty) continue;
          point = room->waitPoints[i].sitPoint.Get();
          // A place without a point is skipped before FillSitPoint, so it is not occupied by a
          // customer who could not walk there.
          if (!point) continue;
          _currentMission->destination = point;
          room->FillSitPoint(int(i), *c);
          found = room;
          break;
        }
  if (!found) {
    RetryLater(&CustomerMissionController::GoToGameRoom);
    return;
  }
  WalkToRoom<GameRoomController>(*found, *point, [](GameRoomController& r, CustomerController& cc) { r.Wait(cc); });
}

// Follows the pole-dance steps up to arrival, then leaves the customer to the table's Wait; no
// timer for the stay is started here.
void CustomerMissionController::GoToBlackJack() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  ReleasePlaces();
  BlackJackController* table = level ? FindEmptySit(level->blackJackControllers) : nullptr;
  Transform* point = _currentMission->destination.Get();
  if (!table || !point) {
    RetryLater(&CustomerMissionController::GoToBlackJack);
    return;
  }
  WalkToRoom<BlackJackController>(*table, *point, [](BlackJackController& t, CustomerController& cc) { t.Wait(cc); });
}

// Tables are tried in list order, so an earlier one with a free place is chosen before a later
// one.
void CustomerMissionController::GotoFoosball() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  ReleasePlaces();
  FoosballController* table = level ? FindEmptySit(level->foosballControllers) : nullptr;
  Transform* point = _currentMission->destination.Get();
  if (!table || !point) {
    RetryLater(&CustomerMissionController::GotoFoosball);
    return;
  }
  WalkToRoom<FoosballController>(*table, *point, [](FoosballController& t, CustomerController& cc) { t.Wait(cc); });
}

// Sent by the dance floor from its line: the first floor's first free spot, retried every
// second while none is free. The line place is already the floor's to free.
void CustomerMissionController::GotoDanceArea() {
  CustomerController* c = Customer();
  LevelManager* level = Level();
  if (!c || !_currentMission) return;
  // An arrival at the line that is still pending now fails its Walking test and cannot put the
  // customer back in the line.
  _roomStage = RoomStage::SentOn;
  DanceFloorController* floor =
      level && !level->danceFloorControllers.empty() ? level->danceFloorControllers.front().Get() : nullptr;
  int spot = -1;
  CustomerSit* s = floor ? floor->GetEmptyDancePoints(spot, *c) : nullptr;
  Transform* point = s && spot != -1 ? s->sitPoint.Get() : nullptr;
  if (!point) {
    RetryLater(&CustomerMissionController::GotoDanceArea);
    return;
  }
  // Spots come from the first floor only, so this may replace another floor whose line the
  // customer has just left.
  _room = floor;
  Ref<DanceFloorController> target = floor;
  uint32_t life = c->life();
  std::weak_ptr<CustomerMission> mission = _currentMission;
  bool ok = Walk(*point, [this, target, life, mission] {
    CustomerController* cc = Customer();
    DanceFloorController* f = target.Get();
    if (!cc || !f || cc->life() != life || mission.lock() != _currentMission || _room.Get() != f) return;
    cc->Dance();
    f->StartDancing(*cc);
  });
  // floor cannot be null here, because point was obtained through it.
  if (!ok) c->LeaveByExit("cannot walk to dance spot " + std::to_string(spot) + " of " + floor->gameObject().Path());
}

void CustomerMissionController::GotoExit() {
  CustomerController* c = Customer();
  if (!c) return;
  LevelManager* level = Level();
  std::vector<Transform*>& exits = _exits;  // kept: every visit ends here
  // clear keeps the capacity reserved in Wire, so refilling up to that many exits allocates
  // nothing.
  exits.clear();
  if (level)
    for (const auto& e : level->exitPoints)
      if (Transform* t = e.Get()) exits.push_back(t);
  if (exits.empty()) {
    Ctx().log().Error("Customer " + c->gameObject().Path() + ": the level has no exit points; back to the pool where it stands");
    // Straight to the pool and not through LeaveByExit as in the other steps, since the way out is
    // itself what is missing.
    c->ReturnToPool();
    return;
  }
  // Relies on Range leaving out its upper bound: with 3 exits the index is 0, 1 or 2.
  Transform* exit = exits[size_t(Ctx().random().Range(0, int(exits.size())))];
  if (!Walk(*exit, nullptr)) {
    Ctx().log().Error("Customer " + c->gameObject().Path() + ": cannot walk to exit " + exit->gameObject().Path() +
                      "; back to the pool where it stands");
    c->ReturnToPool();
  }
}

// Gives back a table seat and a room place, whichever is held, and clears the records even when
// there is no customer to name. A second call finds nothing to release. The cast yields null for
// an empty _room, so that case needs no test of its own.
void CustomerMissionController::ReleasePlaces() {
  CustomerController* c = Customer();
  if (TableController* table = _claimedTable.Get())
    if (c) table->ReleaseSit(_claimedSeat, *c);
  _claimedTable.Reset();
  _claimedSeat = -1;
  _lastSitTable.Reset();
  if (auto* room = dynamic_cast<RoomPlaces*>(_room.Get()))
    if (c) room->ReleasePlace(*c);
  _room.Reset();
  _roomStage = RoomStage::None;
}

// For a place the room itself frees, so the room is not called back. The comparison keeps a late
// call from a former room from wiping the record of the present one.
void CustomerMissionController::ForgetRoomPlace(const Component& room) {
  if (_room.Get() != &room) return;
  _room.Reset();
  _roomStage = RoomStage::None;
}

Component* CustomerMissionController::heldRoom() const { return _room.Get(); }
