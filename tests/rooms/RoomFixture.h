// The customer test club grown with rooms built in code: token machines (counter and
// worker), a game room with a line, foosball and blackjack tables, a dance floor with
// spots and a line, and pole-dance stages, each with its own money stack.
#pragma once
#include <string>
#include <vector>

#include "collectables/CollectPoint.h"
#include "customers/CustomerFixture.h"
#include "platform/base/Time.h"
#include "production/BartenderController.h"
#include "rooms/DanceTicketBase.h"
#include "rooms/GameTicketBase.h"

namespace rooms {

using club::Bundle;
using club::ClubSetup;
using club::Mission;

struct RoomClub : club::CustomerClub {
  explicit RoomClub(ClubSetup setup = {}) : club::CustomerClub(setup) {
    data->collectableGolds[CollectableType::GameRoomTicket] = 4;
    data->collectableGolds[CollectableType::DanceTicket] = 3;
    data->poleDanceMoney = 5;
  }

  // Creates objects in one batch, as a pay pad reveals a building.
  template <class F>
  void Build(F make) {
    Scene& s = ctx.scene();
    s.BeginBatch();
    make(s);
    s.EndBatch();
  }

  CollectableProducer& MoneyStack(Scene& s, Transform& parent) {
    GameObject& o = s.CreateObject("MoneyStack", &parent);
    o.transform().localPosition = Vec3(0, 0, -2);
    auto& p = o.AddComponent<CollectableProducer>();
    p.maxSize = 500;
    p.collectableType = CollectableType::Money;
    return p;
  }

  std::vector<Transform*> Points(Scene& s, Transform& parent, const std::string& name, int n, Vec3 first, Vec3 step) {
    std::vector<Transform*> out;
    for (int i = 0; i < n; ++i) {
      GameObject& o = s.CreateObject(name + std::to_string(i), &parent);
      o.transform().localPosition = first + step * float(i);
      out.push_back(&o.transform());
    }
    return out;
  }

  template <class M>
  M& Machine(CollectableType token, float productionDuration, int counterSize, Vec3 at = Vec3(8, 0, -6)) {
    M* machine = nullptr;
    Build([&](Scene& s) {
      GameObject& root = s.CreateObject(token == CollectableType::DanceTicket ? "DanceMachine" : "ChipMachine");
      root.transform().localPosition = at;
      GameObject& counterObj = s.CreateObject("Counter", &root.transform());
      counterObj.tag = "CollectPoint";
      counterObj.layer = club::kCollectingAreaLayer;
      auto& zone = counterObj.AddComponent<BoxCollider>();
      zone.isTrigger = true;
      zone.size = Vec3(2, 2, 2);
      auto& counter = counterObj.AddComponent<CollectPoint>();
      counter.collectableType = token;
      counter.maxSize = counterSize;
      counter.stackPoint = &s.CreateObject("Stack", &counterObj.transform()).transform();
      Transform& stackPoint = s.CreateObject("StackPoint", &root.transform()).transform();
      Transform& producePoint = s.CreateObject("ProducePoint", &root.transform()).transform();
      producePoint.localPosition = Vec3(0, 0, -1);
      GameObject& man = s.CreateObject("Worker", &root.transform());
      auto& worker = man.AddComponent<BartenderController>();
      worker.moveSpeed = 2;
      worker.productionDuration = productionDuration;
      worker.produceItem = token;
      worker.collectPoint = &counter;
      worker.holdPoint = &s.CreateObject("Hand", &man.transform()).transform();
      worker.stackPoint = &stackPoint;
      worker.producePoint = &producePoint;
      machine = &root.AddComponent<M>();
      machine->collectPoint = &counter;
      machine->bartenderController = &worker;
      machine->waiterCollectPoint = &s.CreateObject("WaiterPoint", &root.transform()).transform();
    });
    return *machine;
  }

  // Spawns one customer with `missions` right away, as the spawner would.
  CustomerController& Visit(std::vector<CustomerMission> missions, Vec3 at = Vec3(0, 0, -4)) {
    CustomerController* c = pool->GetObjectFromPool();
    c->SetMissions(missions);
    c->customerMoveController->navMeshAgent->Warp(at);
    c->StartForNewMission();
    c->GetMission();
    return *c;
  }

  // Hands one token straight into a customer's demand, as a waiter does.
  bool Hand(CustomerController& c, CollectableType token) {
    Collectable& item = Take(token);
    if (c.customerDemandController->GetDrink(item)) return true;
    pools[int(token)]->SendToPool(item, true);
    return false;
  }

  // Runs frames until `done` holds or `limit` seconds pass; the seconds it took.
  template <class F>
  double Until(F done, float limit = 30) {
    double start = ctx.time().time;
    while (!done() && ctx.time().time - start < limit) Frame();
    return ctx.time().time - start;
  }

  int Money(CollectableProducer* p) const { return p ? p->Count() : 0; }
};

}  // namespace rooms
