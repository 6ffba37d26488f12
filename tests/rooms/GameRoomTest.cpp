// The game room: one game at a time at the head, only with a chip; payment above the
// head; the line moving up; the search across rooms; places given back early.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "support/ExpectError.h"

using namespace rooms;

namespace {

// A frame, plus what the chained waits may round up to.
constexpr double kSlack = 3 / 60.0;

struct Line {
  explicit Line(int places, int customers) : room(c.GameRoom(places)) {
    room.Activate();
    c.RecordNotes();
    for (int i = 0; i < customers; ++i) who.push_back(&c.Visit(RoomsVisit(), Vec3(-2.0f + i, 0, -2)));
    c.Until([&] { return room.currentCustomerCount() == customers; }, 15);
  }
  static std::vector<CustomerMission> RoomsVisit() { return RoomClub::RoomVisit(MissionType::GoToGameRoom); }
  CustomerController* Head() const { return room.waitPoints[0].customerController.Get(); }

  RoomClub c;
  GameRoomController& room;
  std::vector<CustomerController*> who;
};

}  // namespace

TEST(GameRoom, HeadWithoutAChipBlocksTheLineThenGamesFollowInTurn) {
  Line l(3, 3);
  ASSERT_EQ(l.room.currentCustomerCount(), 3);
  CustomerController *a = l.who[0], *b = l.who[1];
  ASSERT_EQ(l.Head(), a);
  ASSERT_EQ(l.room.waitPoints[1].customerController.Get(), b);
  EXPECT_EQ(l.c.world->chipCustomers.size(), 3u);

  ASSERT_TRUE(l.c.Hand(*b, CollectableType::GameRoomTicket));
  l.c.Seconds(3);
  EXPECT_FALSE(l.room.isPlaying()) << "the second customer's chip must not start a game";
  EXPECT_TRUE(l.c.notes.empty());

  ASSERT_TRUE(l.c.Hand(*a, CollectableType::GameRoomTicket));
  l.c.Frame();
  ASSERT_TRUE(l.room.isPlaying());
  double start = l.c.ctx.time().time;
  double left = start + l.c.Until([&] { return RoomClub::CurrentType(*a) == MissionType::Exit; }, 10);
  EXPECT_NEAR(left - start, 5, kSlack);
  EXPECT_EQ(l.room.currentCustomerCount(), 3) << "the finished head is counted until it is paid";
  double moved = left + l.c.Until([&] { return l.Head() == b; }, 5);
  EXPECT_NEAR(moved - left, 1, kSlack);
  l.c.Frame();
  EXPECT_TRUE(l.room.isPlaying()) << "the new head already holds its chip";
  EXPECT_EQ(l.room.currentCustomerCount(), 2);
  // The freed record went to the back; every position kept its authored point.
  for (size_t i = 0; i < l.room.waitPoints.size(); ++i)
    EXPECT_EQ(l.room.waitPoints[i].sitPoint.Get(), l.room.currentPositions[i].Get());
  EXPECT_TRUE(l.room.waitPoints[2].isEmpty);
  EXPECT_EQ(l.room.waitPoints[1].customerController.Get(), l.who[2]);
  EXPECT_EQ(l.c.ctx.log().errorCount(), 0u);
}

TEST(GameRoom, PaysGoldsPlusLevelNotesATenthApartAboveTheHeadPosition) {
  Line l(3, 2);
  l.c.data->collectableGolds[CollectableType::GameRoomTicket] = 4;
  l.room.level = 2;
  Vec3 head = l.room.currentPositions[0]->position() + Vec3(0, 1, 0);
  ASSERT_TRUE(l.c.Hand(*l.who[0], CollectableType::GameRoomTicket));
  l.c.Seconds(8);
  ASSERT_EQ(l.c.notes.size(), 6u);
  EXPECT_EQ(l.c.Money(l.room.producer.Get()), 6);
  for (size_t i = 0; i < l.c.notes.size(); ++i) {
    EXPECT_EQ(l.c.notes[i].source, RoomPayment::Source::GameRoom);
    EXPECT_LT(glm::length(l.c.notes[i].at - head), 1e-4f) << "note " << i;
    if (i > 0) {
      EXPECT_NEAR(l.c.notes[i].time - l.c.notes[i - 1].time, 0.1, 1.5 / 60);
    }
  }
}

// Front places of every room before any second place.
TEST(GameRoom, SearchFillsEachRoomsFrontPlaceFirst) {
  RoomClub c;
  GameRoomController& one = c.GameRoom(3, Vec3(-8, 0, 8));
  GameRoomController& two = c.GameRoom(3, Vec3(8, 0, 8));
  one.Activate();
  two.Activate();
  std::vector<CustomerController*> who;
  for (int i = 0; i < 3; ++i) {
    who.push_back(&c.Visit(RoomClub::RoomVisit(MissionType::GoToGameRoom)));
    c.Frame();
  }
  EXPECT_EQ(one.waitPoints[0].customerController.Get(), who[0]);
  EXPECT_EQ(two.waitPoints[0].customerController.Get(), who[1]);
  EXPECT_EQ(one.waitPoints[1].customerController.Get(), who[2]);
  EXPECT_TRUE(two.waitPoints[1].isEmpty);
}

// Early exit or a return to the pool gives the place back without payment, uncounted.
TEST(GameRoom, PlacesComeBackWhenAVisitIsCutShort) {
  for (bool toPool : {false, true}) {
    SCOPED_TRACE(toPool ? "back to the pool" : "leaves by an exit");
    Line l(3, 2);
    CustomerController* b = l.who[1];
    if (toPool) {
      b->ReturnToPool();
    } else {
      ExpectError e("visit cut short; leaving by an exit");
      b->LeaveByExit("visit cut short");
    }
    EXPECT_TRUE(l.room.waitPoints[1].isEmpty);
    EXPECT_EQ(l.room.currentCustomerCount(), 1);
    EXPECT_EQ(b->customerMissionController->heldRoom(), nullptr);
    EXPECT_EQ(l.c.world->chipCustomers.size(), 1u) << "its chip demand is dropped from the staff's list";
    l.c.Seconds(2);
    EXPECT_TRUE(l.c.notes.empty());
  }
}

TEST(GameRoom, NoRoomBuiltYetMeansRetryingInPlaceNotLeaving) {
  RoomClub c;
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::GoToGameRoom));
  c.Seconds(3.5f);
  EXPECT_EQ(RoomClub::CurrentType(a), MissionType::GoToGameRoom);
  EXPECT_FALSE(a.isLeaving());
  GameRoomController& room = c.GameRoom(2);
  room.Activate();
  c.Seconds(1.1f);
  EXPECT_EQ(room.waitPoints[0].customerController.Get(), &a);
  EXPECT_EQ(c.ctx.log().errorCount(), 0u);
}

// A capacity upgrade's new place joins the back of the line at its own point and keeps it
// through every move up.
TEST(GameRoom, AddedPlaceJoinsTheBackOfTheLine) {
  Line l(1, 1);
  Transform& extra = l.c.ctx.scene().CreateObject("Extra", &l.room.transform()).transform();
  extra.localPosition = Vec3(0, 0, -1.2f);
  l.room.AddSitPoint(extra);
  ASSERT_EQ(l.room.waitPoints.size(), 2u);
  EXPECT_EQ(l.room.currentPositions.back().Get(), &extra);
  CustomerController& b = l.c.Visit(Line::RoomsVisit());
  l.c.Until([&] { return l.room.currentCustomerCount() == 2; }, 15);
  EXPECT_EQ(l.room.waitPoints[1].customerController.Get(), &b);
  ASSERT_TRUE(l.c.Hand(*l.who[0], CollectableType::GameRoomTicket));
  l.c.Until([&] { return l.Head() == &b; }, 10);
  EXPECT_EQ(l.room.waitPoints[0].sitPoint.Get(), l.room.currentPositions[0].Get());
  EXPECT_EQ(l.room.waitPoints[1].sitPoint.Get(), &extra);
  l.c.Until([&] { return glm::length(b.transform().position() - l.room.currentPositions[0]->position()) < 0.3f; }, 5);
  EXPECT_LT(glm::length(b.transform().position() - l.room.currentPositions[0]->position()), 0.3f)
      << "the queue shuffle walks it to the head place";
}

// A head that finished its game and queues again at once holds only its new place: the
// head place waits a second to be paid, taken, but names nobody, and the line counts the
// customer once, from its new arrival.
TEST(GameRoom, AFinishedHeadThatQueuesAgainHoldsOnlyItsNewPlace) {
  RoomClub c;
  auto& room = c.GameRoom(4);
  room.Activate();
  CustomerController& a = c.Visit({Mission(MissionType::GoToGameRoom, -1), Mission(MissionType::GoToGameRoom, -1),
                                   Mission(MissionType::Exit)});
  CustomerController& b = c.Visit(RoomClub::RoomVisit(MissionType::GoToGameRoom), Vec3(1, 0, -4));
  c.Until([&] { return room.currentCustomerCount() == 2; }, 15);
  ASSERT_EQ(room.waitPoints[0].customerController.Get(), &a);
  ASSERT_TRUE(c.Hand(a, CollectableType::GameRoomTicket));
  c.Until([&] { return WaitingLine::IndexOf(room.waitPoints, a) == 2; }, 10);
  EXPECT_EQ(WaitingLine::IndexOf(room.waitPoints, a), 2) << "it claimed the first free place";
  EXPECT_FALSE(room.waitPoints[0].isEmpty) << "the head place is paid a second after the game";
  EXPECT_EQ(room.waitPoints[0].customerController.Get(), nullptr);
  c.Until([&] { return room.waitPoints[0].customerController.Get() == &b; }, 3);
  EXPECT_EQ(WaitingLine::IndexOf(room.waitPoints, a), 1) << "the line moved up past the paid place";
  c.Until([&] { return room.currentCustomerCount() == 2; }, 10);
  EXPECT_EQ(room.currentCustomerCount(), 2);
  ASSERT_TRUE(c.Hand(b, CollectableType::GameRoomTicket));
  ASSERT_TRUE(c.Hand(a, CollectableType::GameRoomTicket));
  c.Until([&] { return RoomClub::CurrentType(a) == MissionType::Exit; }, 20);
  EXPECT_EQ(RoomClub::CurrentType(a), MissionType::Exit) << "its second game was played";
}

// A head that finished its game and finds no place for its next visit waits where it
// stands; it no longer keeps to the head's point, so the customer walking into the head
// place gets there (the two used to push each other round that point for good).
TEST(GameRoom, AFinishedHeadWaitingForItsNextPlaceLetsTheNewHeadIn) {
  RoomClub c;
  auto& room = c.GameRoom(2);
  room.Activate();
  auto& table = c.GameTable<FoosballController>(1, Vec3(8, 0, 8));
  table.Activate();
  CustomerController& holder = c.Visit(RoomClub::RoomVisit(MissionType::Foosball), Vec3(6, 0, 4));
  c.Until([&] { return table.currentCustomerCount() == 1; }, 15);  // the only place, kept without a chip
  CustomerController& a = c.Visit({Mission(MissionType::GoToGameRoom, -1), Mission(MissionType::Foosball, -1),
                                   Mission(MissionType::Exit)}, Vec3(-8, 0, 5));
  c.Until([&] { return room.currentCustomerCount() == 1; }, 15);
  CustomerController& b = c.Visit(RoomClub::RoomVisit(MissionType::GoToGameRoom), Vec3(-8, 0, -16));
  for (CustomerController* who : {&a, &b}) {  // the club's customers
    NavMeshAgent& agent = *who->customerMoveController->navMeshAgent;
    agent.acceleration = 12;
    agent.radius = 0.35f;
    agent.avoidancePriority = 10;
  }
  a.customerMoveController->navMeshAgent->speed = 3.5f;
  b.customerMoveController->navMeshAgent->speed = 1.5f;  // still on its way when the line moves up
  ASSERT_TRUE(c.Hand(a, CollectableType::GameRoomTicket));
  c.Until([&] { return room.waitPoints[0].customerController.Get() == &b; }, 10);
  ASSERT_EQ(room.waitPoints[0].customerController.Get(), &b);
  ASSERT_EQ(b.customerMissionController->roomStage(), CustomerMissionController::RoomStage::Walking);
  ASSERT_EQ(RoomClub::CurrentType(a), MissionType::Foosball);
  c.Until([&] { return room.currentCustomerCount() == 1; }, 40);
  EXPECT_EQ(b.customerMissionController->roomStage(), CustomerMissionController::RoomStage::Arrived);
  EXPECT_EQ(table.waitPoints[0].customerController.Get(), &holder);
}
