// Customers: seats under many visits, the weighted draws, demand hand-over cadence,
// payment onto the table's money stack, visits that cannot go on, and the spawn limit.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <map>

#include "CustomerFixture.h"
#include "platform/base/Random.h"
#include "platform/base/Time.h"
#include "platform/schedule/Scheduler.h"
#include "support/ExpectError.h"

using namespace club;

namespace {
std::vector<CustomerMission> TableVisit(float sitDelay = 0.5f, float drinkDelay = 1) {
  return {Mission(MissionType::GoToTable, sitDelay), Mission(MissionType::Demand, drinkDelay), Mission(MissionType::Exit)};
}
}  // namespace

// Many visits through few seats: bundles that drink, bundles that only walk, and one that
// sits down and never orders (its seat must still come back when it leaves).
TEST(CustomerSeats, EveryTakenSeatHasOneLiveCustomerUnderManyArrivalsAndLeaves) {
  ClubSetup setup;
  setup.tables = 2;
  setup.seatsPerTable = 3;
  setup.maxCustomers = 14;
  setup.spawnDuration = 0.3f;
  setup.poolSize = 4;
  CustomerClub c(setup);
  c.bundle->missionBundles = {Bundle(TableVisit(0.2f, 0.5f), "Drink"),
                              Bundle({Mission(MissionType::GoToTable, 0.5f), Mission(MissionType::Exit)}, "SitOnly"),
                              Bundle({Mission(MissionType::Move, 0.2f, c.tables[0]->customerSits[0].sitPoint.Get()),
                                      Mission(MissionType::Exit)}, "Walk")};
  c.bundle->Awake();  // the authored list changed after creation
  c.Open();
  int maxTaken = 0, retriesSeen = 0;
  std::vector<std::string> violations;
  for (int step = 0; step < 60 * 4 && violations.empty(); ++step) {
    auto v = c.Run(0.25f);
    violations.insert(violations.end(), v.begin(), v.end());
    if (step % 2 == 0) c.ServeAll();
    int taken = c.tables[0]->TakenCount() + c.tables[1]->TakenCount();
    maxTaken = std::max(maxTaken, taken);
    for (const auto& r : c.spawner->liveCustomers())
      if (r && r->customerMissionController->claimedTable() == nullptr && r->currentMission() &&
          r->currentMission()->missionType == MissionType::GoToTable)
        ++retriesSeen;
  }
  EXPECT_TRUE(violations.empty()) << violations.front();
  const auto& stats = CustomerController::stats();
  EXPECT_GE(stats.served, 15);
  EXPECT_GE(stats.left, 30);
  EXPECT_EQ(maxTaken, 6) << "all seats should be busy at the peak";
  EXPECT_GT(retriesSeen, 0) << "more customers than seats: some must have waited";
  EXPECT_EQ(stats.leftEarly, 0);
  EXPECT_EQ(c.ctx.log().errorCount(), 0u) << c.ctx.log().captured().back().text;
}

struct DrawCase {
  const char* name;
  std::vector<MissionType> categories;  // one available bundle per entry
  std::map<MissionType, int> percents, caps, live;
  std::vector<double> expectedShare;  // per bundle
};

// Formatted by hand: GCC 12 warns falsely about building these with string concatenation.
std::string BundleName(size_t i) {
  char b[32];
  std::snprintf(b, sizeof b, "B%zu", i);
  return b;
}

TEST(MissionDraw, WeightedByPercentAndFillOfEachCategory) {
  const std::vector<DrawCase> cases = {
      {"percents 60/40, nobody live", {MissionType::GoToTable, MissionType::Move},
       {{MissionType::GoToTable, 60}, {MissionType::Move, 40}}, {{MissionType::GoToTable, 10}, {MissionType::Move, 10}},
       {{MissionType::GoToTable, 0}, {MissionType::Move, 0}}, {0.6, 0.4}},
      {"half-full category weighs half", {MissionType::GoToTable, MissionType::Move},
       {{MissionType::GoToTable, 50}, {MissionType::Move, 50}}, {{MissionType::GoToTable, 4}, {MissionType::Move, 4}},
       {{MissionType::GoToTable, 2}, {MissionType::Move, 0}}, {1.0 / 3, 2.0 / 3}},
      {"category at its cap is skipped", {MissionType::GoToTable, MissionType::Move},
       {{MissionType::GoToTable, 90}, {MissionType::Move, 10}}, {{MissionType::GoToTable, 4}, {MissionType::Move, 4}},
       {{MissionType::GoToTable, 4}, {MissionType::Move, 1}}, {0.0, 1.0}},
      {"every category at its cap: uniform", {MissionType::GoToTable, MissionType::Move},
       {{MissionType::GoToTable, 90}, {MissionType::Move, 10}}, {{MissionType::GoToTable, 4}, {MissionType::Move, 2}},
       {{MissionType::GoToTable, 4}, {MissionType::Move, 2}}, {0.5, 0.5}},
      {"each bundle of a category weighs on its own", {MissionType::GoToTable, MissionType::GoToTable, MissionType::Move},
       {{MissionType::GoToTable, 50}, {MissionType::Move, 50}}, {{MissionType::GoToTable, 4}, {MissionType::Move, 4}},
       {{MissionType::GoToTable, 0}, {MissionType::Move, 0}}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    CustomerClub c(ClubSetup{});
    c.ctx.random().Seed(7);
    c.data->missionPercents.Clear();
    for (auto [k, v] : tc.percents) c.data->missionPercents[k] = v;
    MissionMaxCount caps, live;
    for (auto [k, v] : tc.caps) caps[k] = v;
    for (auto [k, v] : tc.live) live[k] = v;
    c.bundle->availableMissionBundles.clear();
    for (size_t i = 0; i < tc.categories.size(); ++i)
      c.bundle->availableMissionBundles.push_back(Bundle({Mission(tc.categories[i])}, BundleName(i)));
    const int draws = 4000;
    std::map<std::string, int> counts;
    for (int i = 0; i < draws; ++i) ++counts[c.bundle->GetRandomMissionBundleByPercent(caps, live).missionName];
    for (size_t i = 0; i < tc.categories.size(); ++i)
      EXPECT_NEAR(counts[BundleName(i)] / double(draws), tc.expectedShare[i], 0.03) << "bundle " << i;
  }
}

TEST(MissionDraw, DrinksByWeightAmongBuiltBarsCountingRepeats) {
  CustomerClub c(ClubSetup{});
  c.ctx.random().Seed(11);
  c.bundle->activeDrinks = {CollectableType::Beer, CollectableType::Beer, CollectableType::Cocktail};
  std::map<CollectableType, int> counts;
  for (int i = 0; i < 3000; ++i) {
    CollectableType d;
    ASSERT_TRUE(c.bundle->DrawDrink(d));
    ++counts[d];
  }
  EXPECT_NEAR(counts[CollectableType::Beer] / 3000.0, 2.0 / 3, 0.03);
  EXPECT_EQ(counts[CollectableType::Vine], 0);
  // A copy asks for exactly one drink per Demand, whatever was authored.
  CustomerMission authored = Mission(MissionType::Demand, 1);
  authored.requestedItems.push_back({CollectableType::Vine, 5});
  c.bundle->availableMissionBundles = {Bundle({Mission(MissionType::GoToTable), authored, authored})};
  CustomerController* customer = c.pool->GetObjectFromPool();
  auto copy = c.bundle->GetRandomMissionBundle(*customer, c.spawner->missionMaxCount, c.spawner->customerMissionCount);
  ASSERT_EQ(customer->missions.size(), 3u);
  for (int i : {1, 2}) {
    ASSERT_EQ(customer->missions[size_t(i)]->requestedItems.size(), 1u);
    EXPECT_EQ(customer->missions[size_t(i)]->requestedItems[0].needed, 1);
    EXPECT_NE(customer->missions[size_t(i)]->requestedItems[0].collectableType, CollectableType::Vine);
  }
  EXPECT_EQ(copy.missionName, "EmptyMission");

  // The next visit (a shorter bundle, then a longer one again) reuses the copies, but a
  // mission somebody still holds keeps its values and is not handed out again.
  std::shared_ptr<CustomerMission> held = customer->missions[1];
  c.bundle->availableMissionBundles = {Bundle({Mission(MissionType::Exit, 3)})};
  c.bundle->GetRandomMissionBundle(*customer, c.spawner->missionMaxCount, c.spawner->customerMissionCount);
  ASSERT_EQ(customer->missions.size(), 1u);
  EXPECT_EQ(customer->missions[0]->missionType, MissionType::Exit);
  EXPECT_TRUE(customer->missions[0]->requestedItems.empty());
  c.bundle->availableMissionBundles = {Bundle({authored, Mission(MissionType::GoToTable, 2), authored})};
  c.bundle->GetRandomMissionBundle(*customer, c.spawner->missionMaxCount, c.spawner->customerMissionCount);
  ASSERT_EQ(customer->missions.size(), 3u);
  EXPECT_EQ(customer->missions[1]->missionType, MissionType::GoToTable);
  EXPECT_EQ(customer->missions[1]->delay, 2.f);
  EXPECT_TRUE(customer->missions[1]->requestedItems.empty());
  for (int i : {0, 2}) {
    EXPECT_NE(customer->missions[size_t(i)], held);
    EXPECT_EQ(customer->missions[size_t(i)]->requestedItems.size(), 1u);
  }
  EXPECT_EQ(held->missionType, MissionType::Demand);
  EXPECT_EQ(held->requestedItems.size(), 1u);
}

TEST(MissionBundleUnlock, BundlesBecomeAvailableOnceEveryTypeIsBuilt) {
  ClubSetup setup;
  setup.bundles = {Bundle(TableVisit(), "Drink"), Bundle({Mission(MissionType::GoToBar)}, "Bar"),
                   Bundle({Mission(MissionType::GoToTable), Mission(MissionType::BlackJack, -1)}, "Cards"),
                   Bundle({Mission(MissionType::Sit)}, "Sit")};
  CustomerClub c(setup);
  ASSERT_EQ(c.bundle->availableMissionBundles.size(), 1u);
  EXPECT_EQ(c.bundle->availableMissionBundles[0].missionName, "Sit");
  c.tables[0]->Activate();
  EXPECT_EQ(c.bundle->availableMissionBundles.size(), 1u);
  c.level->AddDrink(CollectableType::Beer);
  c.level->AddDrink(CollectableType::Cocktail);  // Demand is already unlocked: nothing new
  ASSERT_EQ(c.bundle->availableMissionBundles.size(), 2u);
  EXPECT_EQ(c.bundle->availableMissionBundles[1].missionName, "Drink");
  EXPECT_EQ(c.bundle->lockedMissionBundles.size(), 2u);  // GoToBar and BlackJack never unlock here
  EXPECT_EQ(c.bundle->activeDrinks.size(), 2u);
}

// The player carries four beers and a cocktail to a customer who wants three beers.
TEST(CustomerDemand, PlayerHandsOneItemEveryTenthOfASecond) {
  CustomerClub c(ClubSetup{});
  c.Open();
  CustomerController* customer = c.pool->GetObjectFromPool();
  customer->StartForNewMission();
  customer->customerMoveController->navMeshAgent->Warp(Vec3(5, 0, -5));
  c.Frame(2);
  for (int i = 0; i < 4; ++i) c.carrier->AddCollectable(c.Take(CollectableType::Beer));
  c.carrier->AddCollectable(c.Take(CollectableType::Cocktail));
  c.Run(1);
  auto items = std::make_shared<std::vector<BuildableArea::RequestedItem>>();
  items->push_back({CollectableType::Beer, 3});
  auto* demand = customer->customerDemandController.Get();
  demand->ActivateDemand(items, 2);
  ASSERT_EQ(c.world->drinkCustomers.size(), 1u);
  int finished = 0;
  demand->OnDemandFinished.Subscribe([&](CollectableType) { ++finished; });
  c.player->transform().SetPosition(customer->transform().position() + Vec3(0.5f, 0, 0));
  std::vector<int> handFrames;
  int lastCarried = c.carrier->CarriedCount();
  for (int f = 0; f < 60; ++f) {
    c.Frame();
    if (c.carrier->CarriedCount() != lastCarried) {
      handFrames.push_back(f);
      lastCarried = c.carrier->CarriedCount();
    }
  }
  ASSERT_EQ(handFrames.size(), 3u);
  EXPECT_NEAR(handFrames[1] - handFrames[0], 6, 1);
  EXPECT_NEAR(handFrames[2] - handFrames[1], 6, 1);
  EXPECT_EQ(c.carrier->CarriedCount(), 2);  // a beer and the cocktail stay with the player
  EXPECT_FALSE(demand->isDemandStarted);
  EXPECT_TRUE(c.world->drinkCustomers.empty());
  EXPECT_TRUE(c.world->OpenDemands().empty());
  // The last beer stays in the hand for the delay (real time), then the demand reports.
  size_t idleBefore = c.IdleOf(CollectableType::Beer);
  float sinceLast = float(59 - handFrames[2]) / 60.f;
  c.Seconds(1.9f - sinceLast);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(c.IdleOf(CollectableType::Beer), idleBefore + 2);
  c.Seconds(0.2f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(c.IdleOf(CollectableType::Beer), idleBefore + 3);
  // A beer offered again is refused: nothing is needed any more.
  Collectable& extra = c.Take(CollectableType::Beer);
  EXPECT_FALSE(demand->GetDrink(extra));
  c.pools[int(CollectableType::Beer)]->SendToPool(extra, true);
}

// A full table visit: seated, served, drinks for D, the seat is freed and the table pays
// collectableGolds[Beer] notes at 0.1 s intervals onto its stack, and at 2D the customer
// walks out and returns to the pool.
TEST(TablePayment, FinishedDrinkPaysItsPriceOntoTheTablesMoneyStack) {
  ClubSetup setup;
  setup.maxCustomers = 1;
  setup.bundles = {Bundle(TableVisit(0.5f, 1.0f))};
  CustomerClub c(setup);
  c.Open();
  int spawned = 0, left = 0;
  CustomerController::OnCustomerSpawned().Subscribe([&](CustomerController&) { ++spawned; });
  CustomerController::OnCustomerLeft().Subscribe([&](CustomerController&) { ++left; });
  CollectableProducer* stack = c.tables[0]->producer.Get();
  bool demanded = false;
  for (int f = 0; f < 60 * 10 && !demanded; ++f) {
    c.Frame();
    demanded = !c.world->OpenDemands().empty();
  }
  ASSERT_TRUE(demanded);
  ASSERT_EQ(spawned, 1);
  CustomerController* customer = c.world->OpenDemands()[0].customer.Get();
  EXPECT_EQ(c.tables[0]->customerSits[0].customerController.Get(), customer);
  EXPECT_EQ(customer->customerMissionController->lastSitTable(), c.tables[0]);
  EXPECT_EQ(c.ServeAll(), 1);
  c.Seconds(0.95f);
  EXPECT_EQ(stack->Count(), 0);
  EXPECT_FALSE(c.tables[0]->customerSits[0].isEmpty);
  c.Seconds(0.1f);  // at D: the seat is free and the first note is 0.1 s away
  EXPECT_TRUE(c.tables[0]->customerSits[0].isEmpty);
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    c.Seconds(0.1f);
    counts.push_back(stack->Count());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(left, 0);
  auto v = c.Run(8);
  EXPECT_TRUE(v.empty()) << v.front();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(CustomerController::stats().served, 1);
  EXPECT_EQ(c.ctx.log().errorCount(), 0u);
}

// Visits that cannot be carried out end at an exit, with an error line, and give their
// seat back; the customer returns to the pool instead of standing for ever.
TEST(CustomerFaults, VisitThatCannotGoOnLeavesByAnExit) {
  ExpectError announced0("a Demand mission has no drink");
  ExpectError announced1("a Move mission has no destination");
  ExpectError announced2("which no built bar serves");
  struct Case {
    const char* name;
    std::function<std::vector<CustomerMission>(CustomerClub&)> missions;
    std::function<void(CustomerClub&)> prepare;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"no drink can be drawn", [](CustomerClub&) { return TableVisit(0.2f, 1); },
       [](CustomerClub& c) { c.data->collectablePercents[CollectableType::Beer] = 0; }, "has no drink"},
      {"drink of a bar that is not built",
       [](CustomerClub&) { return TableVisit(0.2f, 1); },
       [](CustomerClub& c) {
         // The drink drawn at spawn is then swapped for one no bar serves.
         CustomerController::OnCustomerSpawned().Subscribe([](CustomerController& cc) {
           cc.missions[1]->requestedItems = {{CollectableType::Vine, 1}};
         });
         (void)c;
       },
       "Vine, which no built bar serves"},
      {"Move without a destination",
       [](CustomerClub&) { return std::vector<CustomerMission>{Mission(MissionType::Move), Mission(MissionType::Exit)}; },
       [](CustomerClub&) {}, "Move mission has no destination"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ClubSetup setup;
    setup.maxCustomers = 1;
    setup.spawnDuration = 100;
    CustomerClub c(setup);
    c.Open();
    tc.prepare(c);
    c.bundle->availableMissionBundles = {Bundle(tc.missions(c))};
    int left = 0;
    CustomerController::OnCustomerLeft().Subscribe([&](CustomerController& cc) {
      ++left;
      EXPECT_LT(glm::length(cc.transform().position() - c.exit->position()), 0.6f);
    });
    auto v = c.Run(8);
    EXPECT_TRUE(v.empty()) << v.front();
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(c.Logged(tc.logged));
    EXPECT_TRUE(c.Logged("leaving by an exit"));
    EXPECT_EQ(CustomerController::stats().leftEarly, 1);
    EXPECT_EQ(c.tables[0]->TakenCount(), 0);
    EXPECT_EQ(c.tables[0]->producer->Count(), 0);
    EXPECT_EQ(c.pool->idleCount(), c.pool->createdCount());
    EXPECT_TRUE(c.world->OpenDemands().empty());
  }
}

TEST(CustomerFaults, DestinationOffTheMeshLeavesByAnExit) {
  ExpectError announced0("cannot walk to FarAway");
  ExpectError announced1("is off the navigation mesh");
  ClubSetup setup;
  setup.maxCustomers = 1;
  setup.spawnDuration = 100;
  CustomerClub c(setup);
  GameObject& far = c.ctx.scene().CreateObject("FarAway");
  far.transform().localPosition = Vec3(0, 0, 500);
  c.Open();
  c.bundle->availableMissionBundles = {Bundle({Mission(MissionType::Move, 0, &far.transform()), Mission(MissionType::Exit)})};
  int left = 0;
  CustomerController::OnCustomerLeft().Subscribe([&](CustomerController&) { ++left; });
  c.Run(8);
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(c.Logged("is off the navigation mesh"));
  EXPECT_TRUE(c.Logged("leaving by an exit"));
}

// maxCustomerCount 3, a visit every 2 s that never ends (Sit): customers at 0, 2 and 4 s;
// each unlock raises the limit by 3 and the next check creates the next one.
TEST(CustomerSpawn, RhythmLimitAndGrowthWithUnlocks) {
  ClubSetup setup;
  setup.maxCustomers = 3;
  setup.spawnDuration = 2;
  setup.bundles = {Bundle({Mission(MissionType::Sit)})};
  CustomerClub c(setup);
  std::vector<double> times;
  CustomerController::OnCustomerSpawned().Subscribe([&](CustomerController&) { times.push_back(c.ctx.time().time); });
  auto v = c.Run(11);
  EXPECT_TRUE(v.empty()) << v.front();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1] - times[0], 2, 0.05);
  EXPECT_NEAR(times[2] - times[1], 2, 0.05);
  EXPECT_EQ(c.spawner->currentCustomerCount(), 3);
  for (int i = 0; i < 3; ++i) UnlockSystem::OnUnlock().Raise();
  EXPECT_EQ(c.spawner->maxCustomerCount, 12);
  // The pool grew with the unlocks: the customers to come wait in it, made already.
  EXPECT_EQ(c.pool->createdCount(), 12u);
  EXPECT_EQ(c.pool->idleCount(), 9u);
  v = c.Run(25);
  EXPECT_TRUE(v.empty()) << v.front();
  EXPECT_EQ(c.spawner->currentCustomerCount(), 12);
  EXPECT_EQ(c.spawner->customerMissionCount[MissionType::Sit], 12);
  EXPECT_EQ(c.pool->createdCount(), 12u);
}

// A pool grown past its load size (a club asked to hold more at once) makes only the
// missing idle customers; the spawner then gives them what a visit needs (asked twice:
// a customer wired twice would take two steps at each arrival and leave where it stands),
// and they walk their whole visit like the ones made at load.
TEST(CustomerSpawn, AGrownPoolServesWholeVisitsLikeTheLoadedOne) {
  ClubSetup setup;
  setup.poolSize = 2;
  setup.maxCustomers = 5;
  setup.spawnDuration = 0.2f;
  CustomerClub c(setup);
  c.bundle->missionBundles = {
      Bundle({Mission(MissionType::Move, 0.3f, c.tables[0]->customerSits[0].sitPoint.Get()), Mission(MissionType::Exit)})};
  c.bundle->Awake();  // the authored list changed after creation
  c.Open();
  ASSERT_EQ(c.pool->createdCount(), 2u);
  EXPECT_TRUE(c.pool->Grow(5));
  EXPECT_EQ(c.pool->createdCount(), 5u);
  EXPECT_EQ(c.pool->idleCount(), 5u);
  EXPECT_TRUE(c.pool->Grow(3));  // never shrinks, makes nothing
  EXPECT_EQ(c.pool->createdCount(), 5u);
  c.spawner->PrewarmPool();
  c.spawner->PrewarmPool();
  int left = 0, leftAway = 0;
  CustomerController::OnCustomerLeft().Subscribe([&](CustomerController& cc) {
    ++left;
    if (glm::distance(cc.transform().position(), c.exit->position()) > 1.5f) ++leftAway;
  });
  auto v = c.Run(30);
  EXPECT_TRUE(v.empty()) << v.front();
  EXPECT_GE(left, 10);
  EXPECT_EQ(leftAway, 0) << "a visit ended before its customer reached the exit";
  EXPECT_EQ(c.pool->createdCount(), 5u);  // the limit is 5: the grown pool is enough
  EXPECT_EQ(c.ctx.log().errorCount(), 0u) << c.ctx.log().captured().back().text;
}

namespace {
// A customer standing on the floor, out of the pool, with no programme of its own.
CustomerController& Standing(CustomerClub& c, const Vec3& at) {
  CustomerController* customer = c.pool->GetObjectFromPool();
  customer->StartForNewMission();
  customer->customerMoveController->navMeshAgent->Warp(at);
  c.Frame(2);
  return *customer;
}
}  // namespace

TEST(CustomerActor, ArrivalWithinReachWaitsAQuarterSecondThenTurnsForAnother) {
  CustomerClub c(ClubSetup{});
  CustomerController& customer = Standing(c, Vec3(5, 0, -5));
  GameObject& marker = c.ctx.scene().CreateObject("Marker");
  marker.transform().SetPosition(customer.transform().position() + Vec3(0.1f, 0, 0));
  marker.transform().SetRotation(math::Euler(Vec3(0, 90, 0)));
  CustomerMoveController& move = *customer.customerMoveController;
  std::vector<std::string> order;
  int callbackFrame = -1, endFrame = -1, frame = 0;
  move.OnMoveEnd.Subscribe([&] {
    order.push_back("end");
    endFrame = frame;
  });
  ASSERT_TRUE(move.StartMove(marker.transform(), [&] {
    order.push_back("callback");
    callbackFrame = frame;
  }));
  EXPECT_TRUE(move.isMoving());
  EXPECT_FALSE(move.isMoveState());
  for (frame = 1; frame <= 45; ++frame) c.Frame();
  // 0.25 s before detection arms, then the 0.25 s turn: about 30 frames.
  EXPECT_NEAR(endFrame, 30, 2);
  EXPECT_EQ(callbackFrame, endFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "end"}));
  EXPECT_NEAR(customer.transform().eulerAngles().y, 90.f, 1.f);
}

TEST(CustomerActor, ASecondHeightWithinAQuarterSecondReplacesTheFirst) {
  CustomerClub c(ClubSetup{});
  CustomerController& customer = Standing(c, Vec3(5, 0, -5));
  Transform& body = *customer.customerTransform;
  customer.SetHeight(1.0f);
  c.Seconds(0.1f);
  float between = body.localPosition.y;
  EXPECT_GT(between, 0.f);
  EXPECT_LT(between, 1.f);
  // The running height tween is replaced, not joined by a second one.
  size_t tweens = c.ctx.scheduler().activeTweenCount();
  customer.SetHeight(0.4f);
  EXPECT_EQ(c.ctx.scheduler().activeTweenCount(), tweens);
  c.Seconds(0.5f);
  EXPECT_NEAR(body.localPosition.y, 0.4f, 1e-4f);
  EXPECT_EQ(body.localPosition.x, 0.f);
  EXPECT_EQ(body.localPosition.z, 0.f);
}

TEST(CustomerActor, QueueShuffleEndsAfterDistanceOverSpeedInRealTimeAndKeepsTheMission) {
  CustomerClub c(ClubSetup{});
  CustomerController& customer = Standing(c, Vec3(5, 0, -5));
  CustomerMoveController& move = *customer.customerMoveController;
  GameObject& seat = c.ctx.scene().CreateObject("QueueSpot");
  seat.transform().SetPosition(customer.transform().position() + Vec3(0, 0, 4));  // 4 / speed 8 = 0.5 s
  int ends = 0, customEnds = 0, starts = 0;
  move.OnMoveEnd.Subscribe([&] { ++ends; });
  move.OnCustomMoveEnd.Subscribe([&] { ++customEnds; });
  move.OnMoveStarted.Subscribe([&] { ++starts; });
  int mission = customer.missionIndex();
  c.ctx.time().timeScale = 0;  // real time: a paused game still ends the shuffle
  move.CustomMove(seat.transform());
  EXPECT_EQ(starts, 1);
  c.Seconds(0.45f);
  EXPECT_EQ(customEnds, 0);
  c.Seconds(0.1f);
  EXPECT_EQ(customEnds, 1);
  c.ctx.time().timeScale = 1;
  c.Seconds(2);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(customer.missionIndex(), mission);
}

TEST(CustomerDemand, ChipAndDanceTicketDemandsTakeOneTicketAndCallTheRoomBack) {
  struct Case {
    CollectableType ticket, other;
    bool chip;
  };
  for (Case k : {Case{CollectableType::GameRoomTicket, CollectableType::DanceTicket, true},
                 Case{CollectableType::DanceTicket, CollectableType::GameRoomTicket, false}}) {
    SCOPED_TRACE(int(k.ticket));
    CustomerClub c(ClubSetup{});
    CustomerController& customer = Standing(c, Vec3(5, 0, -5));
    CustomerDemandController& demand = *customer.customerDemandController;
    auto& waiting = k.chip ? c.world->chipCustomers : c.world->ticketCustomers;
    int called = 0, completed = 0;
    CustomerDemandController::OnDemandCompleted().Subscribe([&](CustomerController& who) { completed += &who == &customer; });
    if (k.chip) demand.StartChipDemand([&] { ++called; });
    else demand.StartDanceTicketDemand([&] { ++called; });
    EXPECT_TRUE(demand.isDemandStarted);
    EXPECT_FALSE(demand.HaveTicket());
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].Get(), &customer);
    Collectable& wrong = c.Take(k.other);
    EXPECT_FALSE(demand.GetDrink(wrong));
    c.pools[int(k.other)]->SendToPool(wrong, true);
    Collectable& right = c.Take(k.ticket);
    EXPECT_TRUE(demand.GetDrink(right));
    EXPECT_TRUE(demand.HaveTicket());  // at once, in the same call as the room's callback
    EXPECT_EQ(called, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(demand.isDemandStarted);
    EXPECT_TRUE(waiting.empty());
    Collectable& again = c.Take(k.ticket);
    EXPECT_FALSE(demand.GetDrink(again));  // already fulfilled
    c.pools[int(k.ticket)]->SendToPool(again, true);
    EXPECT_EQ(called, 1);
  }
}
