#include "customers/CustomerController.h"

#include <algorithm>

#include "customers/CustomerDemandController.h"
#include "customers/CustomerMissionController.h"
#include "customers/CustomerMoveController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/Require.h"

NC_REGISTER(CustomerController, Component) {
  b.Field("customerDemandController", &CustomerController::customerDemandController);
  b.Field("customerMoveController", &CustomerController::customerMoveController);
  b.Field("customerMissionController", &CustomerController::customerMissionController);
  b.Field("customerTransform", &CustomerController::customerTransform).Required();
  b.Validate([](const Component& c, const auto& error) {
    auto& cc = static_cast<const CustomerController&>(c);
    if (cc.customerDemandController.handle().IsNone()) error("/customerDemandController", "is required");
    if (cc.customerMoveController.handle().IsNone()) error("/customerMoveController", "is required");
    if (cc.customerMissionController.handle().IsNone()) error("/customerMissionController", "is required");
    if (cc.customerTransform.handle().IsNone()) error("/customerTransform", "is required");
  });
}

struct CustomerController::Statics {
  Event<CustomerController&> spawned, served, left;
  Stats stats;
};

CustomerController::Statics& CustomerController::Class() { return Ctx().Statics<Statics>(); }
Event<CustomerController&>& CustomerController::OnCustomerSpawned() { return Class().spawned; }
Event<CustomerController&>& CustomerController::OnCustomerServed() { return Class().served; }
Event<CustomerController&>& CustomerController::OnCustomerLeft() { return Class().left; }
const CustomerController::Stats& CustomerController::stats() { return Class().stats; }

void CustomerController::NotifySpawned(CustomerController& customer) {
  ++Class().stats.spawned;
  Class().spawned.Raise(customer);
}

void CustomerController::NotifyServed(CustomerController& customer) {
  ++Class().stats.served;
  Class().served.Raise(customer);
}

void CustomerController::Start() { Wire(); }

void CustomerController::Wire() {
  if (_wired) return;
  _wired = true;
  if (CustomerMoveController* move = customerMoveController.Get()) {
    move->OnMoveEnd.Subscribe([this] { GetMission(); });
    move->OnMoveStarted.Subscribe([this] { ResetHeight(); });
  } else {
    Ctx().log().Error("CustomerController " + gameObject().Path() + ": no customerMoveController");
  }
}

void CustomerController::Awake() {
  // Pooled customers are made before play: their mission lists get their room now.
  missions.reserve(kMaxSpares);
  _spareMissions.reserve(2 * kMaxSpares);
}

void CustomerController::SetMissions(const std::vector<CustomerMission>& copy) {
  // A mission nobody else holds any more (no pending call, no controller, no demand) is
  // refilled in place, keeping its item list's capacity. One still held stays among the
  // spares until it is let go, so its holder never sees the next visit's values and the
  // customer needs no new mission once it has as many as a visit takes.
  for (auto& m : missions) _spareMissions.push_back(std::move(m));
  missions.clear();
  for (const auto& m : copy) {
    std::shared_ptr<CustomerMission> slot;
    for (size_t i = _spareMissions.size(); i-- > 0 && !slot;)
      if (_spareMissions[i].use_count() == 1) {
        slot = std::move(_spareMissions[i]);
        _spareMissions.erase(_spareMissions.begin() + long(i));
      }
    if (slot) *slot = m;
    else slot = std::make_shared<CustomerMission>(m);
    missions.push_back(std::move(slot));
  }
  if (_spareMissions.size() > kMaxSpares)
    _spareMissions.erase(_spareMissions.begin(), _spareMissions.end() - long(kMaxSpares));
}

void CustomerController::PrewarmMissions(size_t count, size_t items) {
  count = std::min(count, kMaxSpares);
  missions.reserve(kMaxSpares);
  _spareMissions.reserve(2 * kMaxSpares);
  while (_spareMissions.size() < count) {
    auto m = std::make_shared<CustomerMission>();
    m->requestedItems.reserve(items);
    _spareMissions.push_back(std::move(m));
  }
}

void CustomerController::GetMission() {
  if (_missionIndex >= int32_t(missions.size()) || _isFinished) {
    ReturnToPool();
    return;
  }
  float delay = _currentMission ? _currentMission->delay : 0.0f;
  if (delay == -1.0f) return;
  _currentMission = missions[size_t(_missionIndex)];
  std::shared_ptr<CustomerMission> mission = _currentMission;
  uint32_t life = _life;
  Ctx().scheduler().DelayedCall(*this, delay, [this, mission, life] {
    // A call from an earlier visit, or one overtaken by a walk to the exit, is stale.
    if (life != _life || _isFinished) return;
    if (_leaving && mission->missionType != MissionType::Exit) return;
    if (CustomerMissionController* mc = customerMissionController.Get()) mc->StartMission(mission);
  });
  ++_missionIndex;
}

// The token was spent on the game or dance: a later room must not take it for a new one.
void CustomerController::FinishGameRoomMission() {
  if (CustomerDemandController* d = customerDemandController.Get()) d->haveTicket = false;
  if (_currentMission) _currentMission->delay = 0;
  GetMission();
}

void CustomerController::ReturnToPool() {
  // A late arrival or finish can reach a customer that is already back in the pool; a
  // second return would put it on the pool's stack twice and hand it to two visits.
  if (_isFinished) return;
  if (CustomerDemandController* d = customerDemandController.Get()) {
    d->CancelDemand();  // an open demand would keep a pooled customer on the staff's lists
    d->ResetDemands();
  }
  if (CustomerMissionController* mc = customerMissionController.Get()) mc->ReleasePlaces();
  ++Class().stats.left;
  Class().left.Raise(*this);
  _isFinished = true;
  OnReturnPool.Raise(*this);
  _missionIndex = 0;
}

void CustomerController::ResetCustomer() {
  _missionIndex = 0;
  _currentMission.reset();
}

void CustomerController::StartForNewMission() {
  _isFinished = false;
  _leaving = false;
  ++_life;
}

void CustomerController::SetHeight(float height) {
  _heightTween.Kill();
  Transform* body = customerTransform.Get();
  NC_REQUIRE(body, "the customer keeps its height");
  _heightTween = tween::LocalMove(*body, Vec3(0, height, 0), 0.25f);
}

void CustomerController::Sit(float sitHeight) {
  OnSit.Raise();
  SetHeight(sitHeight);
}

void CustomerController::GotoDanceArea() {
  if (CustomerMissionController* mc = customerMissionController.Get()) mc->GotoDanceArea();
}

void CustomerController::LeaveByExit(const std::string& reason) {
  if (_isFinished) return;
  Ctx().log().Error("Customer " + gameObject().Path() + ": " + reason + "; leaving by an exit");
  ++Class().stats.leftEarly;
  if (CustomerDemandController* d = customerDemandController.Get()) d->CancelDemand();
  if (CustomerMissionController* mc = customerMissionController.Get()) mc->ReleasePlaces();
  if (_leaving) {  // the way out itself failed: nothing more to try
    ReturnToPool();
    return;
  }
  _leaving = true;
  auto exit = std::make_shared<CustomerMission>();
  exit->missionType = MissionType::Exit;
  missions.push_back(exit);
  _missionIndex = int32_t(missions.size()) - 1;
  _currentMission.reset();
  GetMission();
}
