// The simulator's room checks: quiet on a busy room, and loud on each fault they name.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "sim/RoomStats.h"
#include "sim/SimStats.h"

using namespace rooms;

namespace {

struct Busy {
  Busy() : c(Setup()) {
    room = &c.GameRoom(6);
    floor = &c.DanceFloor(1, 3, Vec3(6, 0, 10));
    room->Activate();
    floor->Activate();
    stats.Attach(sim);
  }
  static ClubSetup Setup() {
    ClubSetup s;
    s.maxCustomers = 5;
    s.spawnDuration = 0.4f;
    s.bundles = {Bundle(RoomClub::RoomVisit(MissionType::GoToGameRoom), "Arcade"),
                 Bundle(RoomClub::RoomVisit(MissionType::GoToDance), "Dance")};
    return s;
  }
  // Frames with the checks after each, handing tokens out now and then.
  std::vector<std::string> Run(float seconds) {
    std::vector<std::string> v;
    auto add = [&](const std::string& s) { v.push_back(s); };
    for (int i = 0; i < int(seconds * 60); ++i) {
      c.Frame();
      if (i % 90 == 0) c.ServeAll();
      stats.AfterFrame(add);
      if (i % 6 == 0) stats.Check(add);
    }
    return v;
  }
  RoomClub c;
  GameRoomController* room = nullptr;
  DanceFloorController* floor = nullptr;
  RoomStats stats;
  SimStats sim;
};

}  // namespace

TEST(RoomInvariants, QuietWhileLinesMoveAndEveryServiceIsCounted) {
  Busy b;
  auto v = b.Run(40);
  EXPECT_TRUE(v.empty()) << v.front();
  EXPECT_GE(b.sim.servedBySource[size_t(RoomPayment::Source::GameRoom)], 3);
  EXPECT_GE(b.sim.servedBySource[size_t(RoomPayment::Source::DanceFloor)], 2);
  // Four notes a game; only the last game's notes may still be on their way.
  int64_t games = b.sim.servedBySource[size_t(RoomPayment::Source::GameRoom)];
  int64_t notes = b.sim.moneyBySource[size_t(RoomPayment::Source::GameRoom)];
  EXPECT_LE(notes, 4 * games);
  EXPECT_GE(notes, 4 * (games - 1));
}

TEST(RoomInvariants, EachFaultIsNamed) {
  struct Case {
    const char* name;
    std::function<void(Busy&)> breakIt;
    const char* expected;
  } cases[] = {
      {"a customer in two places",
       [](Busy& b) {
         CustomerController* head = b.room->waitPoints[0].customerController.Get();
         b.room->FillSitPoint(5, *head);
       },
       "holds two places"},
      {"a place nobody holds",
       [](Busy& b) {
         b.room->waitPoints[5].isEmpty = false;
         b.room->waitPoints[5].customerController.Reset();
       },
       "taken by nobody"},
      {"a miscounted room", [](Busy& b) { b.room->Wait(*b.room->waitPoints[0].customerController.Get()); }, "arrived customers"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Busy b;
    b.c.Until([&] { return b.room->currentCustomerCount() >= 2 && b.room->waitPoints[5].isEmpty; }, 20);
    ASSERT_TRUE(b.room->waitPoints[5].isEmpty);
    k.breakIt(b);
    std::vector<std::string> v;
    b.stats.Check([&](const std::string& s) { v.push_back(s); });
    bool named = std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(k.expected) != std::string::npos; });
    EXPECT_TRUE(named) << (v.empty() ? "no violation" : v.front());
  }
}

// A head that holds its token but is not started by the frame rule is caught one frame on.
TEST(RoomInvariants, AReadyHeadThatDoesNotStartIsCaught) {
  Busy b;
  b.c.Until([&] { return b.room->currentCustomerCount() >= 1; }, 20);
  CustomerController* head = b.room->waitPoints[0].customerController.Get();
  ASSERT_NE(head, nullptr);
  b.room->SetEnabled(false);  // no Update: the rule never runs
  ASSERT_TRUE(b.c.Hand(*head, CollectableType::GameRoomTicket));
  std::vector<std::string> v;
  auto add = [&](const std::string& s) { v.push_back(s); };
  b.c.Frame();
  b.stats.AfterFrame(add);
  b.c.Frame();
  b.stats.AfterFrame(add);
  EXPECT_TRUE(v.empty()) << "one frame is allowed";
  b.c.Frame();
  b.stats.AfterFrame(add);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].find("without starting"), std::string::npos);
}

namespace {
// Frames with the stall watch after each and no tokens handed out unless `serve`.
std::vector<std::string> Watch(Busy& b, float seconds) {
  std::vector<std::string> v;
  for (int i = 0; i < int(seconds * 60); ++i) {
    b.c.Frame();
    b.stats.AfterFrame([&](const std::string& s) { v.push_back(s); });
  }
  return v;
}
bool Names(const std::vector<std::string>& v, const char* what) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(what) != std::string::npos; });
}
}  // namespace

// A room that stops earning is named: a walk to a place that never arrives, or a source
// unpaid for minutes while its head holds a token. A head that waits for its token blocks
// its line as the rules allow: no violation, only the wait measured.
TEST(RoomInvariants, ARoomThatStopsEarningIsNamedAndATokenlessHeadOnlyMeasured) {
  {
    SCOPED_TRACE("a walk that never arrives");
    Busy b;
    b.c.Until([&] { return !b.room->waitPoints[0].isEmpty; }, 20);
    CustomerController* walker = b.room->waitPoints[0].customerController.Get();
    ASSERT_NE(walker, nullptr);
    ASSERT_EQ(walker->customerMissionController->roomStage(), CustomerMissionController::RoomStage::Walking);
    walker->customerMoveController->SetEnabled(false);  // arrival is never noticed
    auto v = Watch(b, float(RoomStats::kWalkLimit) + 5);
    EXPECT_TRUE(Names(v, "without arriving")) << (v.empty() ? "no violation" : v.front());
  }
  {
    SCOPED_TRACE("a head with its token that is never started");
    Busy b;
    b.c.Until([&] { return b.room->currentCustomerCount() >= 1; }, 20);
    b.room->SetEnabled(false);
    ASSERT_TRUE(b.c.Hand(*b.room->waitPoints[0].customerController.Get(), CollectableType::GameRoomTicket));
    auto v = Watch(b, float(RoomStats::kSilentLimit) + 5);
    EXPECT_TRUE(Names(v, "game_room has not been paid")) << (v.empty() ? "no violation" : v.front());
  }
  {
    SCOPED_TRACE("heads that wait for their tokens");
    Busy b;
    auto v = Watch(b, float(RoomStats::kSilentLimit) + 20);
    EXPECT_TRUE(v.empty()) << v.front();
    EXPECT_GT(b.sim.longestTokenWaitBySource[size_t(RoomPayment::Source::GameRoom)], RoomStats::kSilentLimit);
    EXPECT_GT(b.sim.longestTokenWaitBySource[size_t(RoomPayment::Source::DanceFloor)], RoomStats::kSilentLimit);
  }
}
