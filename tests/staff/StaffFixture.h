// The room test club with staff built in code: bar counters filled by hand (no bartender,
// so a test decides when a drink is there), a trash can, waiters with every component,
// and customers whose demand starts at once where the test puts them.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collectables/CollectPoint.h"
#include "collectables/TrashCan.h"
#include "platform/view/Animator.h"
#include "production/BarController.h"
#include "rooms/RoomFixture.h"
#include "staff/ChipWaiter.h"
#include "staff/WaiterAnimationController.h"
#include "staff/WaiterCarry.h"
#include "staff/WaiterController.h"
#include "staff/WaiterMoveController.h"

namespace staff {

struct StaffClub : rooms::RoomClub {
  StaffClub() {
    Build([&](Scene& s) {
      GameObject& t = s.CreateObject("Trash");
      t.transform().localPosition = Vec3(-10, 0, -10);
      trash = &t.AddComponent<TrashCan>();
      GameObject& kill = s.CreateObject("KillPoint", &t.transform());
      kill.transform().localPosition = Vec3(0, 0.8f, 0);
      trash->killPoint = &kill.transform();
      level->trashCan = trash;
    });
  }

  // A bar whose counter stands at `at`; registered in drinkBars unless `registered` is false.
  CollectPoint& Bar(CollectableType drink, Vec3 at, bool registered = true) {
    CollectPoint* counter = nullptr;
    Build([&](Scene& s) {
      GameObject& root = s.CreateObject("Bar" + std::to_string(int(drink)));
      root.transform().localPosition = at;
      auto& bar = root.AddComponent<BarController>();
      GameObject& c = s.CreateObject("Counter", &root.transform());
      counter = &c.AddComponent<CollectPoint>();
      counter->collectableType = drink;
      counter->maxSize = 10;
      counter->stackPoint = &s.CreateObject("Stack", &c.transform()).transform();
      bar.collectPoint = counter;
      if (registered) world->drinkBars[drink] = &bar;
    });
    return *counter;
  }

  void Stock(CollectPoint& counter, int n = 1) {
    for (int i = 0; i < n; ++i) counter.AddCollectable(Take(counter.collectableType));
  }

  // A waiter with every component; `extra` runs once it exists, before its first frame.
  template <class W = WaiterController>
  W& Waiter(const std::string& name, Vec3 at, float speed = 6, std::function<void(W&)> extra = nullptr) {
    W* waiter = nullptr;
    Build([&](Scene& s) {
      GameObject& o = s.CreateObject(name);
      o.transform().localPosition = at;
      auto& agent = o.AddComponent<NavMeshAgent>();
      agent.speed = speed;
      agent.acceleration = 40;
      agent.radius = 0.3f;
      auto& save = o.AddComponent<PlayerCarrySave>();
      save.isPlayer = false;
      auto& carry = o.AddComponent<WaiterCarry>();
      carry.playerCarrySave = &save;
      auto& move = o.AddComponent<WaiterMoveController>();
      move.navMeshAgent = &agent;
      auto& anim = o.AddComponent<Animator>();
      for (auto [n, t] : {std::pair{"MoveSpeed", AnimatorParameter::Type::Float}, {"Carry", AnimatorParameter::Type::Bool},
                          {"Upgrade", AnimatorParameter::Type::Trigger}}) {
        AnimatorParameter p;
        p.name = n;
        p.type = t;
        anim.parameters.push_back(p);
      }
      auto& wa = o.AddComponent<WaiterAnimationController>();
      wa.animator = &anim;
      wa.playerCarrier = &carry;
      waiter = &o.AddComponent<W>();
      waiter->waiterMoveController = &move;
      waiter->waiterCarry = &carry;
      waiter->waiterAnimationController = &wa;
      wa.playerController = waiter;
    });
    if (extra) extra(*waiter);  // created, not started yet
    Frame();  // Start: the waiter finds the level's world demand
    return *waiter;
  }

  // A customer standing at `at` whose demand for one `kind` starts now.
  CustomerController& Wanting(CollectableType kind, Vec3 at) {
    CustomerController* c = pool->GetObjectFromPool();
    c->customerMoveController->navMeshAgent->Warp(at);
    c->StartForNewMission();
    if (kind == CollectableType::GameRoomTicket) c->customerDemandController->StartChipDemand(nullptr);
    else if (kind == CollectableType::DanceTicket) c->customerDemandController->StartDanceTicketDemand(nullptr);
    else c->customerDemandController->ActivateDemand(
        std::make_shared<std::vector<BuildableArea::RequestedItem>>(1, BuildableArea::RequestedItem{kind, 1}), 3);
    return *c;
  }

  bool Wants(CustomerController& c) const { return c.customerDemandController->isDemandStarted; }

  // Runs frames until `done` holds; the game seconds it took, or -1 after `limit` seconds.
  float Until(const std::function<bool()>& done, float limit = 20) {
    for (int i = 0; i <= int(limit * 60); ++i) {
      if (done()) return float(i) / 60.f;
      Frame();
    }
    return -1;
  }

  // Every item of `kind` that ever existed is still there, and each one not idle in its
  // pool has exactly the holders its record names: one waiter's carry when it says Waiter,
  // none otherwise.
  bool Accounted(CollectableType kind, const std::vector<WaiterController*>& waiters) {
    if (LiveOf(kind) < CreatedOf(kind)) return false;
    for (auto* root : ctx.scene().roots())
      for (auto* item : root->GetComponentsInChildren<Collectable>(true)) {
        if (item->collectableType != kind || item->gameObject().IsDestroyed()) continue;
        int carries = 0;
        for (auto* w : waiters) carries += w->waiterCarry->Holds(*item) ? 1 : 0;
        bool idle = pools[int(kind)]->IsIdle(*item);
        int expected = !idle && item->placedOn == CollectableHolder::Waiter ? 1 : 0;
        if (carries != expected || idle == item->gameObject().activeSelf()) return false;
      }
    return true;
  }

  TrashCan* trash = nullptr;
};

}  // namespace staff
