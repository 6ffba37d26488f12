// The simulator's staff watch: who handed how many items to customers, and the check that
// fails a run whose waiter stood in Waiting while a customer of its kind waited and the
// item lay on the counter.
#include <gtest/gtest.h>

#include "StaffFixture.h"
#include "sim/SimStats.h"
#include "sim/StaffStats.h"

using staff::StaffClub;
constexpr auto Beer = CollectableType::Beer;

TEST(StaffStats, CountsItemsServedByPlayerAndWaitersAndTheWaitersWork) {
  StaffClub club;
  SimStats stats;
  StaffStats watch(club.ctx, stats);
  watch.Load(club.carrier);
  CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
  club.Waiter("Waiter", Vec3(-4, 0, 4));
  BuildableArea::OnCreateBuilding().Raise();  // hired as its pad is built
  club.Stock(counter);
  CustomerController& byWaiter = club.Wanting(Beer, Vec3(6, 0, 6));
  for (int i = 0; i < 60 * 20 && club.Wants(byWaiter); ++i) {
    club.Frame();
    watch.AfterFrame();
  }
  ASSERT_FALSE(club.Wants(byWaiter));
  // The player hands one over by walking up with a beer.
  CustomerController& byPlayer = club.Wanting(Beer, Vec3(0, 0, -8));
  club.Frame();
  watch.AfterFrame();
  ASSERT_TRUE(club.carrier->AddCollectable(club.Take(Beer)));
  club.player->transform().SetPosition(Vec3(0, 0, -8.5f));
  for (int i = 0; i < 60 * 2 && club.Wants(byPlayer); ++i) {
    club.Frame();
    watch.AfterFrame();
  }
  ASSERT_FALSE(club.Wants(byPlayer));
  std::vector<std::string> violations;
  watch.Finish(violations);
  EXPECT_TRUE(violations.empty()) << violations.front();
  EXPECT_EQ(stats.staff.itemsByWaiters, 1);
  EXPECT_EQ(stats.staff.itemsByPlayer, 1);
  ASSERT_EQ(stats.staff.waiters.size(), 1u);
  const SimWaiter& r = stats.staff.waiters[0];
  EXPECT_EQ(r.name, "Waiter");
  EXPECT_EQ(r.kind, "Drink");
  EXPECT_EQ(r.delivered, 1);
  EXPECT_GT(r.busySeconds, 0);
  EXPECT_GT(r.distance, 10);  // to the counter and over to the customer
  EXPECT_LT(r.longestIdleWithWorkSeconds, 1);
}

TEST(StaffStats, AWaiterIdleWhileWorkWaitsBreaksTheRun) {
  StaffClub club;
  SimStats stats;
  StaffStats watch(club.ctx, stats);
  watch.Load(club.carrier);
  CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
  WaiterController& w = club.Waiter("Stuck", Vec3(-4, 0, 4));
  BuildableArea::OnCreateBuilding().Raise();
  w.SetEnabled(false);  // a waiter that never looks at its list
  club.Stock(counter);
  club.Wanting(Beer, Vec3(6, 0, 6));
  for (int i = 0; i < 60 * 6; ++i) {
    club.Frame();
    watch.AfterFrame();
  }
  std::vector<std::string> violations;
  watch.Finish(violations);
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_NE(violations[0].find("Stuck"), std::string::npos) << violations[0];
  EXPECT_GT(stats.staff.waiters[0].longestIdleWithWorkSeconds, StaffStats::kMaxIdleWithWork);
}
