// Token machines: what they register when built, the two upgrades, and hand-outs.
#include <gtest/gtest.h>

#include "RoomFixture.h"

using namespace rooms;

TEST(TokenMachines, EachFillsItsOwnSlotOfTheWorldDemandWhenBuilt) {
  RoomClub c;
  auto& chips = c.Machine<GameTicketBase>(CollectableType::GameRoomTicket, 1, 10);
  auto& tickets = c.Machine<DanceTicketBase>(CollectableType::DanceTicket, 1, 10, Vec3(-8, 0, -6));
  EXPECT_EQ(c.world->GetGameChipBase(), nullptr);
  EXPECT_EQ(c.world->GetDanceTicketBase(), nullptr);
  tickets.Activate();
  EXPECT_EQ(c.world->GetGameChipBase(), nullptr);
  EXPECT_EQ(c.world->GetDanceTicketBase(), &tickets);
  chips.Activate();
  EXPECT_EQ(c.world->GetGameChipBase(), &chips);
  EXPECT_EQ(c.world->GetDanceTicketBase(), &tickets);
}

TEST(TokenMachines, ProductionSpeedLevelsFromTheAuthoredTime) {
  struct Case {
    int level;
    float duration;
  } cases[] = {{0, 1.f}, {3, 0.7f}, {9, 0.1f}, {10, 0.05f}, {25, 0.05f}, {-2, 1.f}};
  RoomClub c;
  auto& m = c.Machine<DanceTicketBase>(CollectableType::DanceTicket, 1, 10);
  for (const Case& k : cases) {
    m.UpdateProductionSpeed(k.level);
    EXPECT_NEAR(m.bartenderController->productionDuration, k.duration, 1e-5f) << "level " << k.level;
  }
  EXPECT_FLOAT_EQ(m.contentProductionDuration(), 1.f);  // levels never compound
}

// A worker waiting at a full counter puts its token down as soon as the counter grows;
// GetTicket hands out the newest token and nothing from an empty counter.
TEST(TokenMachines, StackUpgradeGrowsTheAuthoredCounterAndWakesTheWorker) {
  RoomClub c;
  auto& m = c.Machine<GameTicketBase>(CollectableType::GameRoomTicket, 0.5f, 2);
  EXPECT_EQ(m.GetTicket(), nullptr);
  CollectPoint& counter = *m.collectPoint;
  c.Until([&] { return m.bartenderController->isWaitingForSpace(); }, 20);
  ASSERT_TRUE(m.bartenderController->isWaitingForSpace());
  EXPECT_EQ(counter.Count(), 2);
  m.UpdateStackSize(2);
  EXPECT_EQ(counter.maxSize, 4);
  EXPECT_EQ(counter.Count(), 3);  // the held token went down at once
  EXPECT_FALSE(m.bartenderController->isWaitingForSpace());
  m.UpdateStackSize(1);  // levels apply to the authored size, not the current one
  EXPECT_EQ(counter.maxSize, 3);
  Collectable* t = m.GetTicket();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->collectableType, CollectableType::GameRoomTicket);
  EXPECT_EQ(counter.Count(), 2);
  EXPECT_EQ(c.ctx.log().errorCount(), 0u);
}

// The player takes tokens off a machine's counter like drinks.
TEST(TokenMachines, PlayerPicksTokensUpLikeDrinks) {
  RoomClub c;
  auto& m = c.Machine<GameTicketBase>(CollectableType::GameRoomTicket, 0.5f, 4, Vec3(0, 0, 0));
  c.Until([&] { return m.collectPoint->Count() >= 2; }, 20);
  ASSERT_GE(m.collectPoint->Count(), 2);
  c.player->transform().SetPosition(Vec3(0, 0, 0));
  c.Seconds(1.5f);
  EXPECT_GE(c.carrier->CarriedCount(), 2);
}
