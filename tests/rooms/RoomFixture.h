// The customer test club grown with rooms built in code: token machines (counter and
// worker), a game room with a line, foosball and blackjack tables, a dance floor with
// spots and a line, and pole-dance stages, each with its own money stack.
#pragma once
#include <string>
#include <vector>

#include "collectables/CollectPoint.h"
#include "customers/CustomerFixture.h"
#include "platform/base/Time.h"
#include "platform/view/Animator.h"
#include "production/BartenderController.h"
#include "rooms/BlackJackController.h"
#include "rooms/DanceFloorController.h"
#include "rooms/DanceTicketBase.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "rooms/GameTicketBase.h"
#include "rooms/PoleDanceController.h"
#include "rooms/PoleDancer.h"
#include "rooms/RoomPayment.h"
#include "rooms/WaitingLine.h"

namespace rooms {

using club::Bundle;
using club::ClubSetup;
using club::Mission;

// Builds rooms and token machines for tests and drives customers through them. A builder returns a
// reference to a finished but not yet activated component, so a test can still change its level or
// stack size before calling Activate. Visit then sends a customer in, Until runs frames until a
// condition holds, and Hand delivers the token a game waits for. Results are read from the room,
// from Money, or from notes, which stays empty until RecordNotes has been called.
struct RoomClub : club::CustomerClub {
  explicit RoomClub(ClubSetup setup = {}) : club::CustomerClub(setup) {
    // Known amounts that the tests count against: a chip game at a table of level 1 pays 4 + 1 = 5
    // notes.
    data->collectableGolds[CollectableType::GameRoomTicket] = 4;
    data->collectableGolds[CollectableType::DanceTicket] = 3;
    data->poleDanceMoney = 5;
  }

  // Creates objects in one batch, as a pay pad reveals a building.
  template <class F>
  void Build(F make) {
    Scene& s = ctx.scene();
    // The callback runs wholly inside the batch, so fields it sets after adding a component, such
    // as producer and waitPoints, are filled before the batch ends.
    s.BeginBatch();
    make(s);
    s.EndBatch();
  }

  CollectableProducer& MoneyStack(Scene& s, Transform& parent) {
    GameObject& o = s.CreateObject("MoneyStack", &parent);
    o.transform().localPosition = Vec3(0, 0, -2);
    auto& p = o.AddComponent<CollectableProducer>();
    // Far above what the tests pay out, so no note is lost unless a test lowers the limit itself.
    p.maxSize = 500;
    p.collectableType = CollectableType::Money;
    return p;
  }

  // Point i lies at first + step * i in the parent's space: three places with a z step of -1.2 sit
  // at 0, -1.2 and -2.4. Callers append them in this order, so the index becomes the place number
  // and the first point the front place.
  std::vector<Transform*> Points(Scene& s, Transform& parent, const std::string& name, int n, Vec3 first, Vec3 step) {
    std::vector<Transform*> out;
    for (int i = 0; i < n; ++i) {
      GameObject& o = s.CreateObject(name + std::to_string(i), &parent);
      o.transform().localPosition = first + step * float(i);
      out.push_back(&o.transform());
    }
    return out;
  }

  // M and token are chosen separately and nothing here ties them together, so callers must pass a
  // matching pair, such as GameTicketBase with GameRoomTicket.
  template <class M>
  M& Machine(CollectableType token, float productionDuration, int counterSize, Vec3 at = Vec3(8, 0, -6)) {
    // Set by the lambda, which Build runs before returning, so the pointer is valid when it is
    // dereferenced below. The other builders work the same way.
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
      // The authored size, to which stack upgrades add their level: 2 at level 2 becomes 4.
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
      // Has to be the counter the worker was given above: the worker fills it and GetTicket takes
      // from it.
      machine->collectPoint = &counter;
      machine->bartenderController = &worker;
      machine->waiterCollectPoint = &s.CreateObject("WaiterPoint", &root.transform()).transform();
    });
    return *machine;
  }

  GameRoomController& GameRoom(int places, Vec3 at = Vec3(-8, 0, 8)) {
    GameRoomController* room = nullptr;
    Build([&](Scene& s) {
      GameObject& root = s.CreateObject("GameRoom");
      root.transform().localPosition = at;
      room = &root.AddComponent<GameRoomController>();
      for (Transform* p : Points(s, root.transform(), "Wait", places, Vec3(0, 0, 0), Vec3(0, 0, -1.2f)))
        room->waitPoints.emplace_back(*p);
      room->producer = &MoneyStack(s, root.transform());
    });
    return *room;
  }

  template <class T>
  T& GameTable(int places, Vec3 at) {
    T* table = nullptr;
    Build([&](Scene& s) {
      GameObject& root = s.CreateObject(std::is_same_v<T, BlackJackController> ? "BlackJack" : "Foosball");
      root.transform().localPosition = at;
      table = &root.AddComponent<T>();
      for (Transform* p : Points(s, root.transform(), "Place", places, Vec3(-1, 0, 1), Vec3(1, 0, 0)))
        table->waitPoints.emplace_back(*p);
      table->producer = &MoneyStack(s, root.transform());
      // The branch is compiled only for blackjack, so other table types need not have a
      // tableAnimator.
      if constexpr (std::is_same_v<T, BlackJackController>) {
        GameObject& dealer = s.CreateObject("Dealer", &root.transform());
        Animator& a = dealer.AddComponent<Animator>();
        // Starts switched off, so a test that finds it enabled knows the table did it.
        a.SetEnabled(false);
        table->tableAnimator = &a;
      }
    });
    return *table;
  }

  DanceFloorController& DanceFloor(int spots, int line, Vec3 at = Vec3(6, 0, 10)) {
    DanceFloorController* floor = nullptr;
    Build([&](Scene& s) {
      GameObject& root = s.CreateObject("DanceFloor");
      root.transform().localPosition = at;
      floor = &root.AddComponent<DanceFloorController>();
      // Spots and line are separate lists. Spots run along x from -1.5, while the line starts at x
      // -4 and goes back along z, away from the dancers.
      for (Transform* p : Points(s, root.transform(), "Spot", spots, Vec3(-1.5f, 0, 0), Vec3(1, 0, 0)))
        floor->dancePoints.emplace_back(*p);
      for (Transform* p : Points(s, root.transform(), "Wait", line, Vec3(-4, 0, 0), Vec3(0, 0, -1.2f)))
        floor->waitPoints.emplace_back(*p);
      floor->producer = &MoneyStack(s, root.transform());
    });
    return *floor;
  }

  PoleDanceController& PoleDance(int seats, Vec3 at = Vec3(0, 0, 12)) {
    PoleDanceController* stage = nullptr;
    Build([&](Scene& s) {
      GameObject& root = s.CreateObject("PoleDance");
      root.transform().localPosition = at;
      stage = &root.AddComponent<PoleDanceController>();
      // Seats go into customerSits; this room is not given waitPoints like the others.
      for (Transform* p : Points(s, root.transform(), "Seat", seats, Vec3(-1.5f, 0, -1.5f), Vec3(1, 0, 0)))
        stage->customerSits.emplace_back(*p);
      stage->producer = &MoneyStack(s, root.transform());
      stage->poleDancer = &s.CreateObject("Dancer", &root.transform()).AddComponent<PoleDancer>();
    });
    return *stage;
  }

  // Spawns one customer with `missions` right away, as the spawner would.
  CustomerController& Visit(std::vector<CustomerMission> missions, Vec3 at = Vec3(0, 0, -4)) {
    // Missions and position are set before the customer is started, so GetMission picks from the
    // new list and the first walk begins at the given point.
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
    // True means the demand took the token. A refusal, for example after the visit was cut short,
    // sends the token back to its own pool so that it does not linger in the scene.
    if (c.customerDemandController->GetDrink(item)) return true;
    pools[int(token)]->SendToPool(item, true);
    return false;
  }

  // Runs frames until `done` holds or `limit` seconds pass; the seconds it took.
  template <class F>
  double Until(F done, float limit = 30) {
    // The condition is tested before each frame, so one that already holds costs no time and
    // returns 0. Running out of time is not reported: callers have to check the condition again or
    // compare the result.
    double start = ctx.time().time;
    while (!done() && ctx.time().time - start < limit) Frame();
    return ctx.time().time - start;
  }

  // Counts what lies on the stack, not what was paid: a payment of 4 onto a stack limited to 3
  // reads as 3.
  int Money(CollectableProducer* p) const { return p ? p->Count() : 0; }

  // Every note produced, with the game time and the point it appeared at.
  struct Note {
    RoomPayment::Source source;
    // Taken from unscaledTime, whereas Until measures time, so notes are best compared with each
    // other.
    double time;
    Vec3 at;
  };
  std::vector<Note> notes;
  // Notes produced before this call are missed, so call it before the first payment.
  void RecordNotes() {
    RoomPayment::OnNoteProduced().Subscribe(
        [this](RoomPayment::Source s, Vec3 at) { notes.push_back({s, ctx.time().unscaledTime, at}); });
  }

  static MissionType CurrentType(const CustomerController& c) {
    // A customer without a mission reads as Move, so it cannot satisfy a test that waits for Exit.
    return c.currentMission() ? c.currentMission()->missionType : MissionType::Move;
  }
  // The closing Exit is what tests watch for: once the game is over, CurrentType changes from the
  // room's mission to Exit.
  static std::vector<CustomerMission> RoomVisit(MissionType room) {
    return {Mission(room, -1), Mission(MissionType::Exit)};
  }
};

}  // namespace rooms
