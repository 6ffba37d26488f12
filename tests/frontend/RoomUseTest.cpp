// What the room pictures wait for: the rooms' visits as the game runs them, counted only
// once a customer has reached its place, and a game or a dance only while its animation
// state is on (what the figure drawing poses from).
#include <gtest/gtest.h>

#include "app/RoomUse.h"
#include "customers/CustomerAnimationController.h"
#include "rooms/RoomFixture.h"

using namespace rooms;

namespace {

// The customer animation graph of the club's content: the bools a customer's events set
// and the triggers of each room, reachable from any state.
void DressForRooms(RoomClub& club, CustomerController& c) {
  Scene& s = club.ctx.scene();
  // Everything is wired up before EndBatch: the animator with its whole graph, and the controller
  // with both of its pointers.
  s.BeginBatch();
  Animator& a = c.customerTransform->gameObject().AddComponent<Animator>();
  for (const char* b : {"Move", "Sit"}) a.parameters.push_back({b, AnimatorParameter::Type::Bool});
  // Drink is declared so that the trigger exists, but no state or transition uses it, so setting
  // it moves the graph nowhere.
  for (const char* t : {"Drink", "Dance", "Blackjack", "Arcade", "Foosball"})
    a.parameters.push_back({t, AnimatorParameter::Type::Trigger});
  for (const char* st : {"Idle", "Walk", "Sit", "Dance", "Blackjack", "Arcade", "Foosball"}) {
    a.states.emplace_back();
    a.states.back().name = st;
  }
  a.defaultState = "Idle";
  using Mode = AnimatorCondition::Mode;
  // An empty source name stands for any state, so Move pulls a customer out of Sit or a room state
  // straight into Walk.
  a.transitions.push_back({"", "Walk", {{"Move", Mode::If}}});
  a.transitions.push_back({"Walk", "Idle", {{"Move", Mode::IfNot}}});
  // Sit is entered only from Idle. A customer that arrives walking must first drop Move, pass from
  // Walk to Idle, and then sit.
  a.transitions.push_back({"Idle", "Sit", {{"Sit", Mode::If}}});
  a.transitions.push_back({"Sit", "Idle", {{"Sit", Mode::IfNot}}});
  // These states have no way back to Idle of their own. Once entered, one is left only when Move
  // turns on or another room's trigger fires, so a game's state stays on until the customer walks
  // away.
  for (const char* t : {"Dance", "Blackjack", "Arcade", "Foosball"}) a.transitions.push_back({"", t, {{t, Mode::If}}});
  auto& anim = c.gameObject().AddComponent<CustomerAnimationController>();
  anim.customerController = &c;
  anim.animator = &a;
  s.EndBatch();
}

// A visit to `room`; `delay` is the mission's (a pole-dance watch lasts it).
CustomerController& Visitor(RoomClub& club, MissionType room, Vec3 at, float delay = -1) {
  // The Exit mission gives the customer somewhere to go after the room, which is what empties its
  // place again in the tests below.
  CustomerController& c = club.Visit({Mission(room, delay), Mission(MissionType::Exit)}, at);
  DressForRooms(club, c);
  return c;
}

}  // namespace

TEST(RoomUse, TablesCountArrivedPlayersAndTheirGamesOnlyWhileTheyRun) {
  RoomClub c;
  auto& foosball = c.GameTable<FoosballController>(2, Vec3(6, 0, 6));
  auto& blackjack = c.GameTable<BlackJackController>(2, Vec3(-6, 0, 6));
  foosball.Activate();
  blackjack.Activate();
  CustomerController& kicker = Visitor(c, MissionType::Foosball, Vec3(0, 0, -4));
  CustomerController& gambler = Visitor(c, MissionType::BlackJack, Vec3(1, 0, -4));
  // A single frame leaves both customers near their starting points, well short of the tables.
  c.Frame();
  RoomUse walking = RoomUse::Of({});
  EXPECT_EQ(walking.foosballStanding + walking.blackjackSeated, 0) << "a customer on its way is at no table yet";
  c.Until([&] { return foosball.currentCustomerCount() == 1 && blackjack.currentCustomerCount() == 1; }, 15);
  c.Seconds(0.2f);
  RoomUse waiting = RoomUse::Of({});
  EXPECT_EQ(waiting.foosballStanding, 1);
  EXPECT_EQ(waiting.foosballPlaying, 0) << "no game before the chip";
  EXPECT_EQ(waiting.blackjackSeated, 1);
  EXPECT_EQ(waiting.blackjackPlaying, 0);
  // Standing at the foosball table adds no flag until a game runs, while sitting at the blackjack
  // table adds one even before the chip.
  EXPECT_EQ(waiting.Shown(), RoomUse::BlackjackSeated);

  ASSERT_TRUE(c.Hand(kicker, CollectableType::GameRoomTicket));
  ASSERT_TRUE(c.Hand(gambler, CollectableType::GameRoomTicket));
  c.Frame();
  RoomUse playing = RoomUse::Of({});
  EXPECT_EQ(playing.foosballPlaying, 1);
  EXPECT_EQ(playing.blackjackPlaying, 1);
  EXPECT_EQ(playing.blackjackSeated, 1) << "a blackjack player stays seated through its game";
  EXPECT_EQ(playing.Shown(), RoomUse::BlackjackSeated | RoomUse::FoosballGame);
  // Only the rooms asked about are counted.
  RoomUse one = RoomUse::Of({&foosball});
  EXPECT_EQ(one.foosballPlaying, 1);
  EXPECT_EQ(one.blackjackSeated, 0);
  // The rooms mask follows the list passed to Of: the foosball table alone gives just the
  // FoosballGame flag.
  EXPECT_EQ(one.rooms, int(RoomUse::FoosballGame));

  // 5.5 seconds outlast both games, so the next snapshot finds the places given up as well as the
  // games ended.
  c.Seconds(5.5f);
  RoomUse after = RoomUse::Of({});
  EXPECT_EQ(after.Shown(), 0) << "both games are over and their players walk on";
  EXPECT_EQ(after.foosballStanding + after.blackjackSeated, 0);
}

TEST(RoomUse, TheArcadeCountsAGameOnlyAtTheHeadOnceItHoldsItsChip) {
  RoomClub c;
  auto& room = c.GameRoom(3);
  room.Activate();
  CustomerController& head = Visitor(c, MissionType::GoToGameRoom, Vec3(0, 0, -4));
  // The head start puts this customer first in the line; the check of waitPoints[0] below confirms
  // it before the chips are handed out.
  c.Seconds(0.2f);
  CustomerController& second = Visitor(c, MissionType::GoToGameRoom, Vec3(1, 0, -4));
  c.Until([&] { return room.currentCustomerCount() == 2; }, 15);
  ASSERT_EQ(room.waitPoints[0].customerController.Get(), &head);
  ASSERT_TRUE(c.Hand(second, CollectableType::GameRoomTicket));
  // Half a second gives a game wrongly started by the second customer's chip time to show up in
  // the count.
  c.Seconds(0.5f);
  RoomUse blocked = RoomUse::Of({});
  EXPECT_EQ(blocked.arcadeQueued, 2);
  EXPECT_EQ(blocked.arcadePlaying, 0) << "a chip further back starts nothing while the head has none";
  ASSERT_TRUE(c.Hand(head, CollectableType::GameRoomTicket));
  c.Frame();
  c.Frame();
  EXPECT_EQ(RoomUse::Of({}).arcadePlaying, 1);
  // Exactly one flag is expected: the customer waiting behind the head adds none.
  EXPECT_EQ(RoomUse::Of({}).Shown(), RoomUse::ArcadeGame);
}

TEST(RoomUse, DancersCountOnTheirSpotsAndWatchersOnceSeated) {
  RoomClub c;
  auto& floor = c.DanceFloor(2, 2);
  auto& stage = c.PoleDance(2);
  floor.Activate();
  stage.Activate();
  CustomerController& dancer = Visitor(c, MissionType::GoToDance, Vec3(0, 0, -4));
  // The watch lasts 20 so that it is still going while the dancer gets its ticket and walks to its
  // spot; the last check needs both at once.
  Visitor(c, MissionType::GoToPoleDance, Vec3(1, 0, -4), 20);
  c.Until([&] { return floor.currentCustomerCount() == 1; }, 15);
  c.Seconds(0.2f);
  // Asking for the dance floor alone keeps the pole-dance visitor out of this snapshot.
  RoomUse queued = RoomUse::Of({&floor});
  EXPECT_EQ(queued.danceQueued, 1);
  EXPECT_EQ(queued.dancers, 0) << "in the line, not yet dancing";
  ASSERT_TRUE(c.Hand(dancer, CollectableType::DanceTicket));
  c.Until([&] { return RoomUse::Of({}).dancers == 1; }, 10);
  RoomUse dancing = RoomUse::Of({});
  EXPECT_EQ(dancing.dancers, 1);
  EXPECT_EQ(dancing.danceQueued, 0);
  c.Until([&] { return RoomUse::Of({}).poleWatchers == 1; }, 10);
  EXPECT_EQ(RoomUse::Of({&stage}).poleWatchers, 1);
  // Masking with the two flags keeps the comparison to dancers and watchers, whatever else Shown()
  // reports.
  EXPECT_EQ(RoomUse::Of({}).Shown() & (RoomUse::Dancers | RoomUse::PoleWatchers), RoomUse::Dancers | RoomUse::PoleWatchers);
}
