// Stack grids and item pools.
#include <gtest/gtest.h>

#include "collectables/ClubFixture.h"
#include "collectables/StackUtilities.h"
#include "platform/core/Transform.h"
#include "support/ExpectError.h"

using namespace club;

namespace {
// The tolerance of 1e-5 absorbs float rounding in slots that are multiples of a box size, such as
// 2 x 0.6. All three axes are reported even when the first one is off.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}
}  // namespace

// The table fixes the filling order: 2 across to the right, then 3 deep, then the next layer up.
// Item 7 is one past the first of layer 1 (7 - 6 = 1), so it sits at (0.5, 0.4, 0).
TEST(StackUtilities, BoxAndFlatGridSlots) {
  const Vec3 r(1, 0, 0), u(0, 1, 0), f(0, 0, 1);
  const Vec3 box[] = {{0, 0, 0},   {0.5f, 0, 0},   {0, 0, 0.6f},   {0.5f, 0, 0.6f}, {0, 0, 1.2f},
                      {0.5f, 0, 1.2f}, {0, 0.4f, 0}, {0.5f, 0.4f, 0}, {0, 0.4f, 0.6f}};
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    ExpectNear(StackUtilities::BoxSlot(n, 2, 3, kItemSize, r, u, f), box[n]);
  }
  ExpectNear(StackUtilities::FlatSlot(4, 3, kItemSize, r, f), Vec3(0.5f, 0, 0.6f));
  ExpectNear(StackUtilities::FlatSlot(0, 3, kItemSize, r, f), Vec3(0));
  // A zero row count is a content fault; it must not divide by zero.
  ExpectNear(StackUtilities::BoxSlot(3, 0, 0, kItemSize, r, u, f), Vec3(0, 1.2f, 0));
}

TEST(StackUtilities, ParentsItemAndUsesKindBox) {
  Club c;
  GameObject& stand = c.ctx.scene().CreateObject("Stand");
  // The stand is off the origin so that a slot given in world space would show as x 3.5 instead of
  // 0.5.
  stand.transform().localPosition = Vec3(3, 0, 0);
  Collectable& beer = c.Take(CollectableType::Beer);
  Vec3 slot = StackUtilities::AddCollectable(beer, false, 7, 99.f, stand.transform(), 2, 3);
  EXPECT_EQ(beer.transform().parent(), &stand.transform());
  ExpectNear(slot, Vec3(0.5f, 0.4f, 0));  // offset has no effect
}

TEST(CollectablePool, TakeReturnAndAccounting) {
  ExpectError announced("handed back twice");
  Club c;
  CollectablePool& pool = *c.pools[int(CollectableType::Beer)];
  EXPECT_EQ(pool.idleCount(), 4u);
  EXPECT_EQ(pool.createdCount(), 4u);
  std::vector<Collectable*> taken;
  // The first four takes empty the pool and the last two each make an item, so the created count
  // goes from 4 to 6.
  for (int i = 0; i < 6; ++i) taken.push_back(pool.GetObjectFromPool());  // two more than it held
  EXPECT_EQ(pool.createdCount(), 6u);
  for (Collectable* item : taken) {
    EXPECT_TRUE(item->gameObject().activeInHierarchy());
    EXPECT_TRUE(item->IsColliderEnabled());
  }
  Collectable& item = *taken[5];
  // Scale, position and holder are all changed first, otherwise the resets checked after the
  // return would pass without happening.
  item.transform().localScale = Vec3(0.1f);
  item.transform().localPosition = Vec3(4, 5, 6);
  item.placedOn = CollectableHolder::PlayerCarrier;
  pool.SendToPool(item, true);
  EXPECT_FALSE(item.gameObject().activeSelf());
  EXPECT_EQ(item.placedOn, CollectableHolder::None);
  EXPECT_EQ(item.transform().localPosition, Vec3(0));
  EXPECT_EQ(item.transform().localScale, Vec3(1));
  EXPECT_EQ(item.transform().parent(), pool.poolParent.Get());
  // Handing the same item back twice would hand it out twice later: refused.
  pool.SendToPool(item, true);
  EXPECT_EQ(pool.idleCount(), 1u);
  EXPECT_TRUE(c.ctx.log().Contains("handed back twice"));
  EXPECT_EQ(pool.GetObjectFromPool(), &item);
  // The item was the only idle one, so this take has to make another. A second entry for it would
  // come out here.
  EXPECT_EQ(pool.GetObjectFromPool() == &item, false);
}

TEST(CollectablePool, ReturnKillsRunningTweens) {
  Club c;
  Collectable& wine = c.Take(CollectableType::Vine);
  GameObject& stand = c.ctx.scene().CreateObject("Stand");
  wine.transform().SetParent(&stand.transform(), true);
  tween::LocalMove(wine.transform(), Vec3(10, 0, 0), 1.f);
  // Five frames are about 0.08 s of a 1 s tween, so it is still running when the wine is returned.
  c.Frame(5);
  wine.DestroyItself();
  c.Frame(60);
  EXPECT_EQ(wine.transform().localPosition, Vec3(0));  // nothing moved it after the return
}

TEST(CollectableManager, PredefinedBoxesAndMissingKinds) {
  ExpectError announced("no pool for DanceTicket");
  Club c;
  // The cocktail's template is 0.4 x 0.5 x 0.4, yet its predefined box is expected to be the
  // beer's size.
  EXPECT_EQ(c.manager->GetPredefinedBounds(CollectableType::Cocktail).size(), kItemSize);
  c.manager->collectablePrefabs.Remove(CollectableType::DanceTicket);
  c.manager->collectablePools.Remove(CollectableType::DanceTicket);
  CollectableManager& m = *c.manager;
  EXPECT_EQ(m.PoolOf(CollectableType::DanceTicket), nullptr);
  EXPECT_TRUE(c.ctx.log().Contains("no pool for DanceTicket"));
}
