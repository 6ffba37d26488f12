// Foosball and blackjack tables: independent games from each chip, payment per game, the
// blackjack table's seats and animation, and a chipless customer keeping its place.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "support/ExpectError.h"

using namespace rooms;

namespace {
// Runs whole visits to foosball and blackjack tables in a simulated club. Each test builds its own
// club and table, activates the table, lets customers walk to their places and then hands chips
// over. The effects are read from the customer's current mission, the table's arrival count, its
// places and its money stack. Times are compared within kSlack, 0.05 s, because a change is
// noticed only once a frame has ended.
constexpr double kSlack = 3 / 60.0;
}

TEST(GameTables, EachGameRunsFromItsOwnChipAndPaysGoldsPlusLevel) {
  RoomClub c;
  c.RecordNotes();
  auto& table = c.GameTable<FoosballController>(2, Vec3(6, 0, 6));
  table.level = 1;
  table.Activate();
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::Foosball));
  CustomerController& b = c.Visit(RoomClub::RoomVisit(MissionType::Foosball), Vec3(1, 0, -4));
  c.Until([&] { return table.currentCustomerCount() == 2; }, 15);
  // Until also returns when its 15 s run out, so the count is checked again before any chip is
  // handed over.
  ASSERT_EQ(table.currentCustomerCount(), 2);
  EXPECT_FLOAT_EQ(a.customerTransform->localPosition.y, 0.f) << "foosball players stand";
  ASSERT_TRUE(c.Hand(a, CollectableType::GameRoomTicket));
  double chipA = c.ctx.time().time;
  c.Seconds(1);
  ASSERT_TRUE(c.Hand(b, CollectableType::GameRoomTicket));
  double chipB = c.ctx.time().time;
  c.Until([&] { return RoomClub::CurrentType(a) == MissionType::Exit; }, 10);
  double doneA = c.ctx.time().time;
  EXPECT_NEAR(doneA - chipA, 5, kSlack);
  EXPECT_EQ(RoomClub::CurrentType(b), MissionType::Foosball) << "the second game runs on its own clock";
  c.Until([&] { return RoomClub::CurrentType(b) == MissionType::Exit; }, 10);
  EXPECT_NEAR(c.ctx.time().time - chipB, 5, kSlack);
  c.Seconds(1);
  ASSERT_EQ(c.notes.size(), 10u) << "(4 + level 1) notes per game";
  // With five notes per game, note 5 is the first of b's, provided all of a's are out before b's
  // game ends. The two first notes then lie as far apart as the two chips, one second.
  EXPECT_NEAR(c.notes[5].time - c.notes[0].time, 1, kSlack);
  EXPECT_EQ(table.currentCustomerCount(), 0);
  EXPECT_TRUE(table.waitPoints[0].isEmpty && table.waitPoints[1].isEmpty);
}

TEST(GameTables, BlackJackSeatsItsPlayersAndAnimatesUntilTheLastArrivedIsPaid) {
  RoomClub c;
  auto& table = c.GameTable<BlackJackController>(3, Vec3(-6, 0, 6));
  table.Activate();
  Animator& dealer = *table.tableAnimator;
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::BlackJack));
  CustomerController& b = c.Visit(RoomClub::RoomVisit(MissionType::BlackJack), Vec3(1, 0, -4));
  c.Until([&] { return table.currentCustomerCount() == 2; }, 15);
  c.Seconds(0.5f);
  EXPECT_NEAR(a.customerTransform->localPosition.y, 0.3f, 1e-4f);
  EXPECT_FALSE(dealer.enabled()) << "waiting customers alone do not start the table";
  ASSERT_TRUE(c.Hand(a, CollectableType::GameRoomTicket));
  // No frame runs between the chip and this check, so the animator has to be switched on within
  // the hand-over itself.
  EXPECT_TRUE(dealer.enabled());
  c.Until([&] { return RoomClub::CurrentType(a) == MissionType::Exit; }, 10);
  EXPECT_EQ(table.currentCustomerCount(), 1);
  EXPECT_TRUE(dealer.enabled()) << "b still waits for its chip at the table";
  // Six seconds outlast a five-second game, so one wrongly started for b would have ended and
  // changed its mission.
  c.Seconds(6);
  EXPECT_EQ(RoomClub::CurrentType(b), MissionType::BlackJack) << "a chipless customer keeps its place";
  // Place 0 is free by now, yet b stays at index 1: a table does not move its customers up as the
  // game room's line does.
  EXPECT_EQ(WaitingLine::IndexOf(table.waitPoints, b), 1);
  ASSERT_TRUE(c.Hand(b, CollectableType::GameRoomTicket));
  c.Until([&] { return RoomClub::CurrentType(b) == MissionType::Exit; }, 10);
  EXPECT_EQ(table.currentCustomerCount(), 0);
  EXPECT_FALSE(dealer.enabled());
  c.Seconds(1);
  // Two games at 4 notes each; the table's level is left as built and adds nothing.
  EXPECT_EQ(c.Money(table.producer.Get()), 8);
}

// A customer is never in two places: leaving a table for the next room gives the table
// place up first, and a chip that arrives after the customer left starts nothing.
TEST(GameTables, LeavingEarlyFreesThePlaceAndALateChipStartsNoGame) {
  RoomClub c;
  auto& table = c.GameTable<FoosballController>(1, Vec3(6, 0, 6));
  table.Activate();
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::Foosball));
  c.Until([&] { return table.currentCustomerCount() == 1; }, 15);
  {
    ExpectError e("visit cut short; leaving by an exit");
    a.LeaveByExit("visit cut short");
  }
  EXPECT_TRUE(table.waitPoints[0].isEmpty);
  EXPECT_EQ(table.currentCustomerCount(), 0);
  EXPECT_FALSE(c.Hand(a, CollectableType::GameRoomTicket)) << "the demand was dropped";
  // Long enough for a five-second game to finish and pay, had the late chip started one.
  c.Seconds(6);
  EXPECT_EQ(c.Money(table.producer.Get()), 0);
  EXPECT_EQ(a.customerMissionController->heldRoom(), nullptr);
}

// A full money stack swallows the rest of a payment, quietly.
TEST(GameTables, FullMoneyStackSwallowsTheRestOfAPayment) {
  RoomClub c;
  auto& table = c.GameTable<FoosballController>(1, Vec3(6, 0, 6));
  // One game pays 4 notes here, so the fourth finds no room.
  table.producer->maxSize = 3;
  table.Activate();
  CustomerController& a = c.Visit(RoomClub::RoomVisit(MissionType::Foosball));
  c.Until([&] { return table.currentCustomerCount() == 1; }, 15);
  ASSERT_TRUE(c.Hand(a, CollectableType::GameRoomTicket));
  c.Seconds(6.5f);
  EXPECT_EQ(c.Money(table.producer.Get()), 3);
  EXPECT_EQ(RoomClub::CurrentType(a), MissionType::Exit);
  EXPECT_EQ(c.ctx.log().errorCount(), 0u);
}
