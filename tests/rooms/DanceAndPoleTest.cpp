// The dance floor's admissions, dances and payment, the wait for a free spot, and the
// pole-dance seats.
#include <gtest/gtest.h>

#include "RoomFixture.h"

using namespace rooms;

namespace {
constexpr double kSlack = 3 / 60.0;

bool OnSpot(const DanceFloorController& f, const CustomerController& c) { return WaitingLine::IndexOf(f.dancePoints, c) >= 0; }
}  // namespace

TEST(DanceFloor, AdmitsTheHeadsInTurnOneSecondAfterEachBecomesHead) {
  RoomClub c;
  auto& floor = c.DanceFloor(4, 4);
  floor.Activate();
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance));
  CustomerController& b = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance), Vec3(1, 0, -4));
  c.Until([&] { return floor.currentCustomerCount() == 2; }, 15);
  ASSERT_EQ(floor.currentCustomerCount(), 2);
  ASSERT_TRUE(c.Hand(b, CollectableType::DanceTicket));
  c.Seconds(2);
  EXPECT_FALSE(floor.isPlaying()) << "a head without a ticket blocks the line";
  EXPECT_FALSE(OnSpot(floor, b));
  ASSERT_TRUE(c.Hand(a, CollectableType::DanceTicket));
  c.Frame();
  ASSERT_TRUE(floor.isPlaying());
  double sentA = c.Until([&] { return OnSpot(floor, a); }, 5);
  EXPECT_NEAR(sentA, 1, kSlack);
  double headB = c.Until([&] { return floor.waitPoints[0].customerController.Get() == &b; }, 5) + sentA;
  EXPECT_NEAR(headB, 1.5, kSlack);
  EXPECT_EQ(floor.currentCustomerCount(), 1) << "admission frees the line place without pay";
  double sentB = c.Until([&] { return OnSpot(floor, b); }, 5) + headB;
  EXPECT_NEAR(sentB, 2.5 + 1 / 60.0, kSlack);
  EXPECT_TRUE(c.notes.empty());
}

TEST(DanceFloor, EachDancePaysGoldsPlusLevelAtItsSpotTenSecondsAfterArriving) {
  RoomClub c;
  c.RecordNotes();
  c.data->collectableGolds[CollectableType::DanceTicket] = 3;
  auto& floor = c.DanceFloor(2, 2);
  floor.level = 2;
  floor.Activate();
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance));
  c.Until([&] { return floor.currentCustomerCount() == 1; }, 15);
  ASSERT_TRUE(c.Hand(a, CollectableType::DanceTicket));
  bool danced = false;
  a.OnDance.Subscribe([&] { danced = true; });
  c.Until([&] { return danced; }, 15);
  ASSERT_TRUE(danced);
  double arrived = c.ctx.time().unscaledTime;
  Vec3 spot = floor.dancePoints[0].sitPoint->position() + Vec3(0, 1, 0);
  c.Until([&] { return !c.notes.empty(); }, 15);
  c.Seconds(1);
  ASSERT_EQ(c.notes.size(), 5u);
  EXPECT_NEAR(c.notes[0].time - arrived, 10.1, kSlack);
  for (const auto& n : c.notes) EXPECT_LT(glm::length(n.at - spot), 1e-4f);
  EXPECT_EQ(RoomClub::CurrentType(a), MissionType::Exit);
  EXPECT_TRUE(floor.dancePoints[0].isEmpty);
}

// With every spot taken the admitted customer waits where it stands and retries each
// second; the line moves up meanwhile, so its line place is already free.
TEST(DanceFloor, NoFreeSpotMeansRetryingWhileTheLineMovesUp) {
  RoomClub c;
  auto& floor = c.DanceFloor(1, 3);
  floor.Activate();
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance));
  CustomerController& b = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance), Vec3(1, 0, -4));
  c.Until([&] { return floor.currentCustomerCount() == 2; }, 15);
  ASSERT_TRUE(c.Hand(a, CollectableType::DanceTicket));
  c.Until([&] { return OnSpot(floor, a); }, 5);
  ASSERT_TRUE(c.Hand(b, CollectableType::DanceTicket));
  c.Seconds(3);
  EXPECT_FALSE(OnSpot(floor, b));
  EXPECT_EQ(WaitingLine::IndexOf(floor.waitPoints, b), -1) << "its line place went at admission";
  EXPECT_EQ(floor.currentCustomerCount(), 0);
  EXPECT_EQ(RoomClub::CurrentType(b), MissionType::GoToDance);
  double freed = c.Until([&] { return floor.dancePoints[0].isEmpty || OnSpot(floor, b); }, 15);
  double took = c.Until([&] { return OnSpot(floor, b); }, 3);
  EXPECT_GT(freed, 0);
  EXPECT_LE(took, 1 + kSlack) << "the retry every second picks the spot up";
}

TEST(PoleDance, WatchersSitThenPayDancerMoneyAfterTheirDelay) {
  struct Case {
    int dancerLevel;
    int notes;
  } cases[] = {{0, 5}, {3, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dancerLevel);
    RoomClub c;
    c.RecordNotes();
    auto& stage = c.PoleDance(2);
    stage.dancerLevel = k.dancerLevel;
    stage.Activate();
    CustomerController& a = c.Visit({Mission(MissionType::GoToPoleDance, 3), Mission(MissionType::Exit)});
    c.Until([&] { return a.customerMissionController->roomStage() == CustomerMissionController::RoomStage::Arrived; }, 15);
    double sat = c.ctx.time().time;
    c.Seconds(0.5f);
    EXPECT_NEAR(a.customerTransform->localPosition.y, 0.4f, 1e-4f);
    EXPECT_EQ(WaitingLine::IndexOf(stage.customerSits, a), 0);
    c.Until([&] { return !c.notes.empty(); }, 10);
    EXPECT_NEAR(c.ctx.time().time - sat, 3.1, kSlack);
    c.Seconds(1);
    EXPECT_EQ(int(c.notes.size()), k.notes);
    EXPECT_TRUE(stage.customerSits[0].isEmpty);
    EXPECT_EQ(RoomClub::CurrentType(a), MissionType::Exit);
  }
}

// Customers reach a line out of order: the head's customer comes from further away and
// walks in past the one already standing at the next place. The crowd keeps the two
// apart, so the head comes to rest a little short of its point; it has still arrived,
// or it never asks for its ticket and the line behind it stops for good.
TEST(DanceFloor, AHeadThatComesToRestBesideItsPlaceHasArrived) {
  RoomClub c;
  auto& floor = c.DanceFloor(2, 3);
  // The club's line spacing and customers' walk: the crowd's push beats the last steps.
  for (size_t i = 0; i < floor.waitPoints.size(); ++i)
    floor.waitPoints[i].sitPoint->SetPosition(Vec3(2, 0, 10 - 1.1f * float(i)));
  floor.Awake();
  floor.Activate();
  CustomerController& head = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance), Vec3(2, 0, -2));
  CustomerController& next = c.Visit(RoomClub::RoomVisit(MissionType::GoToDance), Vec3(2, 0, 6));
  for (CustomerController* who : {&head, &next}) {
    NavMeshAgent& agent = *who->customerMoveController->navMeshAgent;
    agent.speed = 3.5f;
    agent.acceleration = 12;
    agent.radius = 0.35f;
  }
  c.Until([&] { return floor.currentCustomerCount() == 1; }, 15);
  ASSERT_EQ(WaitingLine::IndexOf(floor.waitPoints, next), 1) << "the next customer stands in line first";
  c.Until([&] { return floor.currentCustomerCount() == 2; }, 15);
  ASSERT_EQ(floor.currentCustomerCount(), 2) << "the head never arrived";
  EXPECT_LT(glm::length(head.transform().position() - floor.waitPoints[0].sitPoint->position()), 0.5f);
  ASSERT_TRUE(c.Hand(head, CollectableType::DanceTicket));
  c.Until([&] { return OnSpot(floor, head); }, 5);
  EXPECT_TRUE(OnSpot(floor, head));
}
