// A small club for the customer tests, built on the collectables fixture (items, pools,
// the player and its carrier): a navigation floor, the game spine the customers look up
// (game manager, gameplay and level controllers, level registry, tuning), a mission
// bundle, world demand, the customer pool with one template, tables with seats and money
// stacks, exits and a spawner.
#pragma once
#include <string>
#include <vector>

#include "../collectables/ClubFixture.h"
#include "building/UnlockSystem.h"
#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerMissionController.h"
#include "customers/CustomerMoveController.h"
#include "customers/CustomerPool.h"
#include "customers/CustomerSpawnController.h"
#include "customers/MissionBundle.h"
#include "customers/TableController.h"
#include "customers/WorldDemandController.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/SphereCollider.h"
#include "production/CollectableProducer.h"

namespace club {

// Only type, delay and destination are set; the other fields keep their defaults. A null
// destination suits visits that find their own target, but a Move given none makes the customer
// log an error and leave by an exit.
inline CustomerMission Mission(MissionType type, float delay = 0, Transform* destination = nullptr) {
  CustomerMission m;
  m.missionType = type;
  m.delay = delay;
  m.destination = destination;
  return m;
}

// Both arguments are taken by value and moved in, so callers can pass braced temporaries. The name
// also identifies a bundle when the tests count draws, so bundles compared in one test need
// distinct names.
inline MissionBundle::MissionBundleData Bundle(std::vector<CustomerMission> missions, std::string name = "Visit") {
  MissionBundle::MissionBundleData b;
  b.missionName = std::move(name);
  b.missionTypes = std::move(missions);
  return b;
}

// With no bundles given, a test that needs the club's own seats as destinations sets
// missionBundles afterwards and calls Awake on the bundle again.
struct ClubSetup {
  int tables = 1;
  int seatsPerTable = 4;
  int maxCustomers = 5;
  float spawnDuration = 1;
  std::vector<MissionBundle::MissionBundleData> bundles;
  int poolSize = 0;
};

// The constructor places and wires everything but leaves the tables and bars unbuilt, so a test
// can adjust the club before calling Open.
struct CustomerClub : Club {
  explicit CustomerClub(const ClubSetup& setup) {
    Scene& s = ctx.scene();
    // Far from the tables, the exit and the spots where tests stand a customer, so nothing is
    // handed over until a test moves the player.
    player->transform().SetPosition(Vec3(0, 0, -14));
    // Components are added before the fields that link them are filled in, so the whole club is
    // wired inside one batch.
    s.BeginBatch();
    GameObject& floor = s.CreateObject("Floor");
    floor.AddComponent<NavMeshSurface>().size = Vec3(40, 0, 40);

    GameObject& dataObj = s.CreateObject("GameData", &s.assetsRoot());
    data = &dataObj.AddComponent<GameData>();
    // The price is a number of notes: a finished beer puts three on the table's stack, one every
    // 0.1 s.
    data->collectableGolds[CollectableType::Beer] = 3;
    data->collectableGolds[CollectableType::Cocktail] = 5;
    data->collectablePercents[CollectableType::Beer] = 50;
    data->collectablePercents[CollectableType::Cocktail] = 50;
    // Equal weights leave the draw to how full each category is: at 50 each, one at half its cap
    // is drawn half as often as an empty one. The loop stops at type 10, as does the one filling
    // the spawner's caps, so extend both together.
    for (int t = 0; t <= 10; ++t) data->missionPercents[MissionType(t)] = 50;

    GameObject& levelObj = s.CreateObject("Level");
    bundle = &levelObj.AddComponent<MissionBundle>();
    bundle->missionBundles = setup.bundles;
    world = &levelObj.AddComponent<WorldDemandController>();
    level = &levelObj.AddComponent<LevelManager>();
    level->missionBundle = bundle;
    level->worldDemandController = world;
    GameObject& exitObj = s.CreateObject("Exit", &levelObj.transform());
    exitObj.transform().localPosition = Vec3(-12, 0, 8);
    exit = &exitObj.transform();
    level->exitPoints.push_back(exit);
    GameObject& spawnObj = s.CreateObject("Spawn", &levelObj.transform());
    spawnObj.transform().localPosition = Vec3(12, 0, 8);

    GameObject& gameplayObj = s.CreateObject("Gameplay");
    gameplay = &gameplayObj.AddComponent<GameplayController>();
    levelController = &gameplayObj.AddComponent<LevelController>();
    levelController->activeLevel = level;
    gameplay->levelController = levelController;
    GameObject& poolObj = s.CreateObject("CustomerPool");
    pool = &poolObj.AddComponent<CustomerPool>();
    gameplay->customerPool = pool;
    gm = &s.CreateObject("GameManager").AddComponent<GameManager>();
    gm->gameplayController = gameplay;
    // This completes the lookup chain: game manager, gameplay controller, level controller, active
    // level.
    gm->gameData = data;

    customerTemplate = &MakeCustomerTemplate();
    pool->poolObjects.push_back(customerTemplate->GetComponent<CustomerController>());
    pool->poolParent = &poolObj.transform();
    pool->poolSize = setup.poolSize;

    for (int t = 0; t < setup.tables; ++t) {
      GameObject& table = s.CreateObject("Table" + std::to_string(t));
      // Three tables to a row, 6 apart: table 4 has column 1 and row 1, so it stands at x = 0, z =
      // 8.
      table.transform().localPosition = Vec3(-6.0f + 6.0f * float(t % 3), 0, 2.0f + 6.0f * float(t / 3));
      auto& tc = table.AddComponent<TableController>();
      for (int i = 0; i < setup.seatsPerTable; ++i) {
        GameObject& seat = s.CreateObject("Seat" + std::to_string(i), &table.transform());
        // Seats are spread evenly on a circle of radius 1.2: with four, seat 1 is at a quarter
        // turn, about (0, 0, 1.2). With zero seats the loop body is skipped, so the division is
        // never reached.
        float a = 6.2831853f * float(i) / float(setup.seatsPerTable);
        seat.transform().localPosition = Vec3(1.2f * std::cos(a), 0, 1.2f * std::sin(a));
        tc.customerSits.emplace_back(seat.transform());
      }
      GameObject& stack = s.CreateObject("MoneyStack", &table.transform());
      stack.transform().localPosition = Vec3(0, 0, -2.5f);
      auto& p = stack.AddComponent<CollectableProducer>();
      p.maxSize = 200;
      p.collectableType = CollectableType::Money;
      tc.producer = &p;
      tables.push_back(&tc);
    }

    GameObject& spawnerObj = s.CreateObject("Spawner", &levelObj.transform());
    spawner = &spawnerObj.AddComponent<CustomerSpawnController>();
    // The level holds this same bundle, so visits unlocked by building tables and bars become
    // available to the spawner.
    spawner->missionBundle = bundle;
    spawner->spawnPoints.push_back(&spawnObj.transform());
    spawner->maxCustomerCount = setup.maxCustomers;
    spawner->customerSpawnDuration = setup.spawnDuration;
    for (int t = 0; t <= 10; ++t) {
      // Caps of 100 sit far above the customer limits used here, so maxCustomerCount is what holds
      // arrivals back.
      spawner->missionMaxCount[MissionType(t)] = 100;
      spawner->customerMissionCount[MissionType(t)] = 0;
    }
    level->customerSpawnController = spawner;
    s.EndBatch();
    // Built once the floor is in place and before the first frame, so customers have a mesh to
    // walk on.
    ctx.navigation().UpdateNav();
  }

  // The root carries the agent, trigger and controllers, while the Body child takes the height
  // changes. The hand hangs under Body, so held items rise with it.
  GameObject& MakeCustomerTemplate() {
    Scene& s = ctx.scene();
    GameObject& root = s.CreateObject("Customer", &s.templatesRoot());
    root.layer = 14;
    auto& agent = root.AddComponent<NavMeshAgent>();
    // The queue shuffle test counts on this speed: 4 units at 8 per second must end after 0.5 s.
    agent.speed = 8;
    agent.acceleration = 40;
    agent.radius = 0.3f;
    auto& col = root.AddComponent<SphereCollider>();
    col.isTrigger = true;
    col.radius = 1.2f;
    auto& cc = root.AddComponent<CustomerController>();
    auto& move = root.AddComponent<CustomerMoveController>();
    auto& demand = root.AddComponent<CustomerDemandController>();
    auto& mission = root.AddComponent<CustomerMissionController>();
    GameObject& body = s.CreateObject("Body", &root.transform());
    GameObject& hand = s.CreateObject("Hand", &body.transform());
    cc.customerDemandController = &demand;
    cc.customerMoveController = &move;
    cc.customerMissionController = &mission;
    cc.customerTransform = &body.transform();
    move.navMeshAgent = &agent;
    demand.customerController = &cc;
    // Starts at 1, so type 0 gets no handle; the rest share one hand.
    for (int k = 1; k < kCollectableTypeCount; ++k) demand.collectableHandle[CollectableType(k)] = &hand.transform();
    mission.customerController = &cc;
    mission.customerMoveController = &move;
    mission.customerDemandController = &demand;
    return root;
  }

  // Builds everything registered on activation: the tables and a bar of each drink.
  void Open(std::vector<CollectableType> drinks = {CollectableType::Beer}) {
    // A bundle becomes available once every mission type in it is unlocked. Tables unlock
    // GoToTable and the first drink unlocks Demand, so a drinking visit needs both loops.
    for (auto* t : tables) t->Activate();
    for (auto d : drinks) level->AddDrink(d);
  }

  // Runs frames, checking the invariants after each; returns the first violations seen.
  std::vector<std::string> Run(float seconds) {
    std::vector<std::string> v;
    // Sixty frames make a second, and adding 0.5 rounds to the nearest frame: 0.25 s gives 15.5,
    // cut to 15.
    int n = int(seconds * 60.f + 0.5f);
    for (int i = 0; i < n; ++i) {
      Frame();
      // Checking stops at the first bad frame, so a lasting fault is not repeated, but the
      // remaining frames still run and the full time passes.
      if (v.empty()) spawner->CheckInvariants(v);
    }
    return v;
  }

  // A waiter's hand-over to every open drink demand.
  int ServeAll() {
    int served = 0;
    // Each demand is offered one item per call, so a customer wanting three beers needs three
    // calls.
    for (const auto& d : world->OpenDemands()) {
      CustomerController* c = d.customer.Get();
      // Taken from the pool before the customer is checked, so an item that is refused, or whose
      // customer is gone, must go back to the pool. An accepted one stays with the customer.
      Collectable& item = Take(d.kind);
      if (c && c->customerDemandController->GetDrink(item))
        ++served;
      else
        pools[int(d.kind)]->SendToPool(item, true);
    }
    return served;
  }

  // Matches a case-sensitive substring in captured lines of any severity.
  bool Logged(const std::string& part) {
    for (const auto& l : ctx.log().captured())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  // These pointers are borrowed from objects created in the scene, and the constructor fills them
  // all.
  GameData* data = nullptr;
  MissionBundle* bundle = nullptr;
  WorldDemandController* world = nullptr;
  LevelManager* level = nullptr;
  GameplayController* gameplay = nullptr;
  LevelController* levelController = nullptr;
  GameManager* gm = nullptr;
  CustomerPool* pool = nullptr;
  CustomerSpawnController* spawner = nullptr;
  GameObject* customerTemplate = nullptr;
  Transform* exit = nullptr;
  // In creation order, so tables[0] is the object named Table0.
  std::vector<TableController*> tables;
};

}  // namespace club
