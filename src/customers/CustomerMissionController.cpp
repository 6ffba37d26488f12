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

namespace {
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
  if (CustomerDemandController* d = customerDemandController.Get())
    d->OnDemandFinished.Subscribe([this](CollectableType kind) { FinishDemandMission(kind); });
  Level();
}

LevelManager* CustomerMissionController::Level() {
  if (!_levelController) {
    GameManager* gm = GameManager::Instance();
    GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
    LevelController* lc = gc ? gc->levelController.Get() : nullptr;
    if (lc) _levelController = lc->activeLevel;
  }
  return _levelController.Get();
}

bool CustomerMissionController::Walk(Transform& to, std::function<void()> onArrival) {
  CustomerMoveController* move = customerMoveController.Get();
  return move && move->StartMove(to, std::move(onArrival));
}

// Retries run on real time and are not cancelled; each checks that the customer is still
// on the mission that asked for it.
void CustomerMissionController::RetryLater(void (CustomerMissionController::*step)()) {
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

void CustomerMissionController::NoRoomInThisClub(const char* room) {
  if (CustomerController* c = Customer()) c->LeaveByExit(std::string("no ") + room + " can be built in this club");
}

void CustomerMissionController::StartMission(std::shared_ptr<CustomerMission> mission) {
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
      auto items = std::shared_ptr<std::vector<BuildableArea::RequestedItem>>(_currentMission, &m.requestedItems);
      LevelManager* level = Level();
      MissionBundle* bundle = level ? level->missionBundle.Get() : nullptr;
      if (items->empty()) {
        c->LeaveByExit("a Demand mission has no drink (no built bar serves a drink with a weight above 0)");
        return;
      }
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
  if (TableController* table = _lastSitTable.Get()) {
    if (_claimedTable.Get() == table && _claimedSeat >= 0) table->EmptySitPoint(_claimedSeat, kind);
    _lastSitTable.Reset();
    _claimedTable.Reset();
    _claimedSeat = -1;
  }
  if (CustomerController* c = Customer()) c->GetMission();
}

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
    if (!cc || cc->life() != life || _claimedTable != table) return;
    _lastSitTable = table;
    cc->Sit(0.3f);
  });
  if (!ok) c->LeaveByExit("cannot walk to seat " + std::to_string(_claimedSeat) + " of " + found->gameObject().Path());
}

// The rooms (pole dance, dance floor, game room, blackjack and foosball tables) are not
// part of this club: their missions never unlock, and a bundle that reached one anyway
// sends its customer out instead of leaving it to wait for ever.
void CustomerMissionController::GotoPoleDance() { NoRoomInThisClub("pole-dance stage"); }
void CustomerMissionController::GoToDance() { NoRoomInThisClub("dance floor"); }
void CustomerMissionController::GoToGameRoom() { NoRoomInThisClub("game room"); }
void CustomerMissionController::GoToBlackJack() { NoRoomInThisClub("blackjack table"); }
void CustomerMissionController::GotoFoosball() { NoRoomInThisClub("foosball table"); }
void CustomerMissionController::GotoDanceArea() { NoRoomInThisClub("dance floor"); }

void CustomerMissionController::GotoExit() {
  CustomerController* c = Customer();
  if (!c) return;
  LevelManager* level = Level();
  std::vector<Transform*> exits;
  if (level)
    for (const auto& e : level->exitPoints)
      if (Transform* t = e.Get()) exits.push_back(t);
  if (exits.empty()) {
    Ctx().log().Error("Customer " + c->gameObject().Path() + ": the level has no exit points; back to the pool where it stands");
    c->ReturnToPool();
    return;
  }
  Transform* exit = exits[size_t(Ctx().random().Range(0, int(exits.size())))];
  if (!Walk(*exit, nullptr)) {
    Ctx().log().Error("Customer " + c->gameObject().Path() + ": cannot walk to exit " + exit->gameObject().Path() +
                      "; back to the pool where it stands");
    c->ReturnToPool();
  }
}

void CustomerMissionController::ReleasePlaces() {
  if (TableController* table = _claimedTable.Get())
    if (CustomerController* c = Customer()) table->ReleaseSit(_claimedSeat, *c);
  _claimedTable.Reset();
  _claimedSeat = -1;
  _lastSitTable.Reset();
}
