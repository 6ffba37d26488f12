// Content faults of the rooms that the content check reports before play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/BuildableArea.h"
#include "customers/MissionBundle.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "production/CollectableProducer.h"
#include "rooms/DanceFloorController.h"
#include "rooms/DanceTicketBase.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "rooms/GameTicketBase.h"
#include "rooms/PoleDanceController.h"

namespace {

// Checks room content without running a frame: each test assembles a small club, leaves something
// out and compares the reported paths with the expected ones. Problems gathers those paths by
// walking from the component's own class up through its bases and calling every validator
// registered on the way, so inherited rules count too. It keeps the path of each fault and drops
// the message. Club supplies the scene, with rooms and machines placed behind pads.
std::vector<std::string> Problems(const Component& c) {
  std::vector<std::string> out;
  for (const ClassInfo* k = &c.GetClass(); k; k = k->base)
    for (auto& v : k->validators) v(c, [&](const std::string& path, const std::string&) { out.push_back(path); });
  return out;
}

// Matches whole paths: a fault at /customerSits/0/sitPoint does not count as one at /customerSits.
bool Has(const std::vector<std::string>& v, const std::string& path) {
  return std::find(v.begin(), v.end(), path) != v.end();
}

// A club that never runs: pads whose buildings hold what each case asks for.
struct Club {
  Club() : ctx(Quiet()), s(ctx.scene()) {
    // The batch stays open until the destructor, so all building and checking in a test happens
    // inside it.
    s.BeginBatch();
    root = &s.CreateObject("Club", nullptr, false);
  }
  ~Club() { s.EndBatch(); }
  static ContextOptions Quiet() {
    ContextOptions o;
    o.logToStderr = false;
    return o;
  }
  // Adds a T to a new building and makes a pad's BuildableArea target it. The rules on token
  // machines and bundles ask whether some pad builds what is needed, so components for those tests
  // must be created through here.
  template <class T>
  T& Behind(const std::string& name) {
    GameObject& pad = s.CreateObject("Pad" + name, &root->transform());
    GameObject& building = s.CreateObject(name, &pad.transform());
    pad.AddComponent<BuildableArea>().targetBuilding = &building;
    return building.AddComponent<T>();
  }
  Transform& Point(const std::string& name) { return s.CreateObject(name, &root->transform()).transform(); }
  CollectableProducer& Stack() { return s.CreateObject("Stack", &root->transform()).AddComponent<CollectableProducer>(); }

  // Must stay declared before s, which is bound to this context's scene: members are initialised
  // in declaration order.
  Context ctx;
  Scene& s;
  GameObject* root = nullptr;
};

}  // namespace

TEST(RoomContentRules, MoneyStackAndNonEmptyPlaceLists) {
  Club c;
  auto& room = c.Behind<GameRoomController>("GameRoom");
  auto& floor = c.Behind<DanceFloorController>("DanceFloor");
  floor.waitPoints.emplace_back(c.Point("Wait0"));
  floor.producer = &c.Stack();
  auto& pole = c.Behind<PoleDanceController>("Pole");
  pole.producer = &c.Stack();
  // The list is no longer empty, so the fault is expected at element 0 and not at the list itself.
  pole.customerSits.emplace_back();  // a seat without a point
  auto roomPs = Problems(room);
  EXPECT_TRUE(Has(roomPs, "/producer"));
  EXPECT_TRUE(Has(roomPs, "/waitPoints"));
  auto floorPs = Problems(floor);
  EXPECT_TRUE(Has(floorPs, "/dancePoints"));
  EXPECT_FALSE(Has(floorPs, "/waitPoints"));
  EXPECT_FALSE(Has(floorPs, "/producer"));
  // Comparing the whole list also shows that a pole stage raises no fault over token machines,
  // though this club has none.
  EXPECT_EQ(Problems(pole), std::vector<std::string>{"/customerSits/0/sitPoint"});
}

// Chips come only from a chip machine; a dance-ticket machine does not make them.
TEST(RoomContentRules, TokenDemandNeedsAMachineThatSomePadBuilds) {
  Club c;
  auto& table = c.Behind<FoosballController>("Foosball");
  table.waitPoints.emplace_back(c.Point("Place0"));
  table.producer = &c.Stack();
  auto& floor = c.Behind<DanceFloorController>("DanceFloor");
  floor.waitPoints.emplace_back(c.Point("Wait0"));
  floor.dancePoints.emplace_back(c.Point("Spot0"));
  floor.producer = &c.Stack();
  c.Behind<DanceTicketBase>("DanceMachine");
  EXPECT_EQ(Problems(table), std::vector<std::string>{""}) << "no chip machine";
  EXPECT_TRUE(Problems(floor).empty());
  c.Behind<GameTicketBase>("ChipMachine");
  // Only the chip machine was added since the last check of this table, so it alone accounts for
  // the fault going away.
  EXPECT_TRUE(Problems(table).empty());
}

TEST(RoomContentRules, BundleNamingARoomNoPadBuildsIsReported) {
  Club c;
  c.Behind<FoosballController>("Foosball");
  GameObject& customers = c.s.CreateObject("Customers", &c.root->transform());
  auto& bundle = customers.AddComponent<MissionBundle>();
  auto mission = [](MissionType t) {
    CustomerMission m;
    m.missionType = t;
    m.delay = -1;
    return m;
  };
  MissionBundle::MissionBundleData football, dance, off;
  football.missionTypes = {mission(MissionType::Foosball), mission(MissionType::Exit)};
  dance.missionTypes = {mission(MissionType::GoToDance), mission(MissionType::Exit)};
  off.missionTypes = {mission(MissionType::BlackJack)};
  off.isActive = false;  // ignored altogether
  football.missionTypes[1].delay = 0;
  dance.missionTypes[1].delay = 0;
  bundle.missionBundles = {football, dance, off};
  // Index 1 is the dance bundle and 0 its first mission. Foosball passes because a pad builds a
  // table, and the blackjack bundle is inactive.
  EXPECT_EQ(Problems(bundle), std::vector<std::string>{"/missionBundles/1/missionTypes/0/missionType"});
}
