// Each room's registration lists it and unlocks its kind of visit, in that order.
#include <gtest/gtest.h>

#include "RoomFixture.h"

using namespace rooms;

TEST(RoomRegistry, EachRoomJoinsItsListAndUnlocksItsMission) {
  RoomClub c;
  auto has = [&](MissionType t) {
    const auto& a = c.bundle->activeMissions;
    return std::find(a.begin(), a.end(), t) != a.end();
  };
  // The list must already hold the place when the bundle hears of its mission.
  auto& game = c.GameRoom(2);
  auto& foos = c.GameTable<FoosballController>(2, Vec3(6, 0, 6));
  auto& jack = c.GameTable<BlackJackController>(2, Vec3(-6, 0, 6));
  auto& floor = c.DanceFloor(2, 2);
  auto& pole = c.PoleDance(2);
  struct Case {
    MissionType type;
    std::function<void()> activate;
    std::function<size_t()> listed;
  } cases[] = {
      {MissionType::GoToGameRoom, [&] { game.Activate(); }, [&] { return c.level->gameRoomControllers.size(); }},
      {MissionType::Foosball, [&] { foos.Activate(); }, [&] { return c.level->foosballControllers.size(); }},
      {MissionType::BlackJack, [&] { jack.Activate(); }, [&] { return c.level->blackJackControllers.size(); }},
      {MissionType::GoToDance, [&] { floor.Activate(); }, [&] { return c.level->danceFloorControllers.size(); }},
      {MissionType::GoToPoleDance, [&] { pole.Activate(); }, [&] { return c.level->poleDanceControllers.size(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type));
    EXPECT_FALSE(has(k.type));
    k.activate();
    EXPECT_TRUE(has(k.type));
    EXPECT_EQ(k.listed(), 1u);
  }
  size_t unlocked = c.bundle->activeMissions.size();
  foos.Activate();  // listed twice, offered twice as often; the type stays unlocked once
  EXPECT_EQ(c.level->foosballControllers.size(), 2u);
  EXPECT_EQ(c.bundle->activeMissions.size(), unlocked);
}

// A bundle that needs a room becomes available only once that room is built.
TEST(RoomRegistry, RoomBundlesOpenAsTheirRoomsAreBuilt) {
  ClubSetup setup;
  setup.bundles = {Bundle({Mission(MissionType::BlackJack, -1), Mission(MissionType::Exit)}, "Cards"),
                   Bundle({Mission(MissionType::GoToGameRoom, -1), Mission(MissionType::GoToDance, -1),
                           Mission(MissionType::Exit)}, "Night out")};
  RoomClub c(setup);
  EXPECT_TRUE(c.bundle->availableMissionBundles.empty());
  c.GameTable<BlackJackController>(1, Vec3(-6, 0, 6)).Activate();
  ASSERT_EQ(c.bundle->availableMissionBundles.size(), 1u);
  c.GameRoom(1).Activate();
  EXPECT_EQ(c.bundle->availableMissionBundles.size(), 1u) << "the night out also needs the dance floor";
  c.DanceFloor(1, 1).Activate();
  EXPECT_EQ(c.bundle->availableMissionBundles.size(), 2u);
}
