// The members that open seats, and the waiters' speed upgrade.
#include <functional>

#include "platform/navigation/NavMeshAgent.h"
#include "rooms/DanceFloorController.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "staff/WaiterCarry.h"
#include "staff/WaiterMoveController.h"
#include "upgrades/ArcadeUpgrade.h"
#include "upgrades/DanceFloorUpgrade.h"
#include "upgrades/FoosballUpgrade.h"
#include "upgrades/UpgradeClub.h"
#include "upgrades/WaiterUpgrade.h"

using upclub::Club;
using upclub::Options;
using upclub::UT;

namespace {

Options Saved(std::vector<std::pair<std::string, std::vector<int32_t>>> saves) {
  Options o;
  o.stations = {};
  o.beforeLoad = [saves](Context& ctx) {
    for (auto& [key, levels] : saves) ctx.stores().save().Set(key, levels);
  };
  return o;
}

// A room with one place of its own and `seats` more behind capacity levels, each seat a
// point inside its own hidden chair. `wire` points the member at the room.
template <class Room, class Member>
struct SeatedRoom {
  SeatedRoom(Club& club, const std::string& name, int seats, UT capacity, UT level,
             std::function<void(Member&, Room&)> wire) {
    Scene& s = club.ctx.scene();
    s.BeginBatch();
    GameObject& root = s.CreateObject(name);
    room = &root.AddComponent<Room>();
    room->waitPoints.emplace_back(s.CreateObject("Own", &root.transform()).transform());
    for (int i = 0; i < seats; ++i) {
      GameObject& chair = s.CreateObject("Chair" + std::to_string(i), &root.transform(), false);
      chairs.push_back(&chair);
      points.push_back(&s.CreateObject("Point", &chair.transform()).transform());
    }
    save = &root.AddComponent<UpgradableSaveData>();
    member = &root.AddComponent<Member>();
    member->upgradableSaveData = save;
    member->upgradeData = club.data;
    for (Transform* p : points) member->sitPoints.push_back(p);
    wire(*member, *room);
    club.level->upgradableList[capacity] = member;
    club.level->upgradableList[level] = member;
    s.EndBatch();
    club.Frame();
  }
  std::vector<Transform*> Handed() const {
    std::vector<Transform*> out;
    for (size_t i = 1; i < room->waitPoints.size(); ++i) out.push_back(room->waitPoints[i].sitPoint.Get());
    return out;
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (GameObject* c : chairs) out.push_back(c->activeSelf());
    return out;
  }
  Room* room = nullptr;
  Member* member = nullptr;
  UpgradableSaveData* save = nullptr;
  std::vector<GameObject*> chairs;
  std::vector<Transform*> points;
};

using Arcade = SeatedRoom<GameRoomController, ArcadeUpgrade>;
Arcade MakeArcade(Club& club, int seats) {
  club.data->upgradeInfos[UT::ArcadeCapacity] = {"Seats", 5, "Chip", std::vector<int32_t>(size_t(seats), 1)};
  club.data->upgradeInfos[UT::ArcadeLevel] = {"Level", 5, "Chip", {1, 1, 1}};
  return Arcade(club, "Arcade", seats, UT::ArcadeCapacity, UT::ArcadeLevel,
                [](ArcadeUpgrade& m, GameRoomController& r) { m.gameRoomController = &r; });
}

}  // namespace

// A saved capacity of 3 with five seats: the first three open at start, in list order;
// the next purchase (at once, for the game room) opens the fourth.
TEST(SeatUpgrades, SavedArcadeOpensItsSeatsInOrderAndThenTheNext) {
  Club club(Saved({{"ArcadesaveData", {3, 2}}}));
  Arcade a = MakeArcade(club, 5);
  EXPECT_EQ(a.Shown(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(a.Handed(), (std::vector<Transform*>{a.points[0], a.points[1], a.points[2]}));
  EXPECT_EQ(a.room->level, 2);
  EXPECT_EQ(a.member->SeatProblem(), "");
  const CustomerSit* places = a.room->waitPoints.data();
  const Ref<Transform>* line = a.room->currentPositions.data();
  UpgradeItem::OnUpgradeClicked().Raise(UT::ArcadeCapacity);
  EXPECT_EQ(a.Shown(), (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(a.Handed().back(), a.points[3]);
  // The room's lists took the room of every seat with the room: a purchase moves nothing.
  EXPECT_EQ(a.room->waitPoints.data(), places);
  EXPECT_EQ(a.room->currentPositions.data(), line);
  EXPECT_EQ(a.save->saveData, (std::vector<int32_t>{4, 2}));
  UpgradeItem::OnUpgradeClicked().Raise(UT::ArcadeLevel);
  EXPECT_EQ(a.room->level, 3);
  EXPECT_EQ(a.save->saveData, (std::vector<int32_t>{4, 3}));
  // A place the upgrade did not open is a seat the report's invariant names.
  a.room->AddSitPoint(*a.points[4]);
  EXPECT_EQ(a.member->SeatProblem(), "the room has 6 places, not its 1 plus the 4 opened");
}

// Past the last seat a purchase raises the level in memory only: nothing opens, nothing
// is saved, and the panel keeps the old level.
TEST(SeatUpgrades, PurchaseBeyondTheLastSeatIsNotSaved) {
  Club club(Saved({{"ArcadesaveData", {2, 0}}}));
  Arcade a = MakeArcade(club, 2);
  UpgradeItem::OnUpgradeClicked().Raise(UT::ArcadeCapacity);
  EXPECT_EQ(a.member->capacityLevel, 3);
  EXPECT_EQ(a.save->saveData, (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(a.member->LevelOf(UT::ArcadeCapacity), 2);
  EXPECT_EQ(a.Handed().size(), 2u);
  EXPECT_EQ(a.member->SeatProblem(), "");
}

// A saved level larger than the seat list opens every seat and no more (the price list
// here is long enough that no clamping is involved).
TEST(SeatUpgrades, SavedLevelPastTheSeatsOpensAllOfThem) {
  Club club(Saved({{"ArcadesaveData", {7, 0}}}));
  club.data->upgradeInfos[UT::ArcadeCapacity] = {"Seats", 5, "Chip", std::vector<int32_t>(8, 1)};
  Arcade a(club, "Arcade", 3, UT::ArcadeCapacity, UT::ArcadeLevel,
           [](ArcadeUpgrade& m, GameRoomController& r) { m.gameRoomController = &r; });
  EXPECT_EQ(a.Handed().size(), 3u);
  EXPECT_EQ(a.Shown(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(club.ctx.log().errorCount(), 0u);
}

// Foosball places are standing places: they open without their parents being shown.
TEST(SeatUpgrades, FoosballOpensPlacesWithoutShowingTheirParents) {
  Club club(Saved({{"TablesaveData", {1, 0}}}));
  club.data->upgradeInfos[UT::FoosballCapacity] = {"Places", 6, "Chip", {1, 1}};
  SeatedRoom<FoosballController, FoosballUpgrade> t(club, "Table", 2, UT::FoosballCapacity, UT::FoosballLevel,
                                                     [](FoosballUpgrade& m, FoosballController& r) { m.foosballController = &r; });
  EXPECT_EQ(t.Handed(), (std::vector<Transform*>{t.points[0]}));
  UpgradeItem::OnUpgradeClicked().Raise(UT::FoosballCapacity);
  club.Seconds(0.8f);
  EXPECT_EQ(t.Handed(), (std::vector<Transform*>{t.points[0], t.points[1]}));
  EXPECT_EQ(t.Shown(), (std::vector<bool>{false, false}));
  EXPECT_EQ(t.member->SeatProblem(), "");
}

// The dance floor's third slot is written once from content and never changes; its
// floor level drives the floor.
TEST(SeatUpgrades, DanceFloorKeepsItsThirdSlot) {
  Club club(Saved({}));
  club.data->upgradeInfos[UT::DanceAreaLevel] = {"Floor", 8, "DanceTicket", {1, 1}};
  SeatedRoom<DanceFloorController, DanceFloorUpgrade> f(club, "Floor", 2, UT::DanceAreaCapacity, UT::DanceAreaLevel,
                                                         [](DanceFloorUpgrade& m, DanceFloorController& r) {
                                                           m.danceFloorController = &r;
                                                           m.danceAreaCapacityLevel = 4;
                                                         });
  EXPECT_EQ(f.save->saveData, (std::vector<int32_t>{0, 0, 4}));
  UpgradeItem::OnUpgradeClicked().Raise(UT::DanceAreaLevel);
  club.Seconds(0.8f);
  EXPECT_EQ(f.room->level, 1);
  EXPECT_EQ(f.save->saveData, (std::vector<int32_t>{0, 1, 4}));
}

// Two drink waiters: one purchase raises both, each saved under its own name; a chip
// waiter does not hear it.
TEST(WaiterUpgrades, OnePurchaseRaisesEveryWaiterOfTheKind) {
  Club club(Saved({{"Waiter2saveData", {0, 3}}}));
  Scene& s = club.ctx.scene();
  s.BeginBatch();
  std::vector<WaiterUpgrade*> waiters;
  std::vector<NavMeshAgent*> agents;
  for (auto [name, type] : {std::pair{"Waiter1", WaiterType::Drink}, {"Waiter2", WaiterType::Drink}, {"Waiter3", WaiterType::Chip}}) {
    GameObject& w = s.CreateObject(name);
    w.transform().localPosition = Vec3(-20, 0, float(waiters.size()) * 3);
    auto& agent = w.AddComponent<NavMeshAgent>();
    agent.speed = 2;
    agents.push_back(&agent);
    auto& mover = w.AddComponent<WaiterMoveController>();
    mover.navMeshAgent = &agent;
    auto& save = w.AddComponent<UpgradableSaveData>();
    auto& u = w.AddComponent<WaiterUpgrade>();
    u.waiterMoveController = &mover;
    u.upgradableSaveData = &save;
    u.upgradeData = club.data;
    u.waiterType = type;
    waiters.push_back(&u);
  }
  s.EndBatch();
  club.Frame();
  EXPECT_FLOAT_EQ(agents[1]->speed, 2 * 1.3f);  // its saved level, pushed at start
  UpgradeItem::OnUpgradeClicked().Raise(UT::DrinkWaiterSpeed);
  club.Seconds(0.8f);
  EXPECT_EQ(waiters[0]->moveSpeedLevel, 1);
  EXPECT_EQ(waiters[1]->moveSpeedLevel, 4);
  EXPECT_EQ(waiters[2]->moveSpeedLevel, 0);
  EXPECT_FLOAT_EQ(agents[0]->speed, 2 * 1.1f);
  std::vector<int32_t> one, two;
  club.ctx.stores().save().Get("Waiter1saveData", one);
  club.ctx.stores().save().Get("Waiter2saveData", two);
  EXPECT_EQ(one, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(two, (std::vector<int32_t>{0, 4}));
}
