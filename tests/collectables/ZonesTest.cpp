// Counters, drop stacks, the trash can and the player's pick-up routing, with real trigger
// contacts; and the no-leak rule over a whole session.
#include <gtest/gtest.h>

#include <vector>

#include "collectables/ClubFixture.h"
#include "collectables/CollectPoint.h"
#include "collectables/CollectableStackPoint.h"
#include "collectables/StackCollector.h"
#include "collectables/TrashCan.h"
#include "platform/core/Transform.h"

using namespace club;

namespace {
// The trigger reaches 1 unit from its centre on each axis, so zones 10 apart never touch the
// player together. Layer and tag are parameters because the pick-up tests depend on them.
GameObject& Zone(Club& c, const std::string& name, const Vec3& at, int layer, const std::string& tag) {
  GameObject& z = c.ctx.scene().CreateObject(name);
  z.transform().localPosition = at;
  z.layer = layer;
  z.tag = tag;
  auto& col = z.AddComponent<BoxCollider>();
  col.isTrigger = true;
  col.size = Vec3(2, 2, 2);
  return z;
}

// Beers go straight onto the counter without the player, and each add must succeed, so the number
// asked for has to stay within the maxSize of 20.
CollectPoint& Counter(Club& c, const Vec3& at, int beers) {
  GameObject& z = Zone(c, "Counter", at, kCollectingAreaLayer, "CollectPoint");
  auto& p = z.AddComponent<CollectPoint>();
  p.collectableType = CollectableType::Beer;
  p.maxSize = 20;
  for (int i = 0; i < beers; ++i) EXPECT_TRUE(p.AddCollectable(c.Take(CollectableType::Beer)));
  return p;
}

// This only sets the position. The contact is noticed in the frames that run afterwards, so
// callers must advance time before checking anything.
void MovePlayer(Club& c, const Vec3& to) { c.player->transform().SetPosition(to); }
}  // namespace

TEST(CollectPoint, CapacityFromContentAndNewestFirst) {
  Club c;
  CollectPoint& p = Counter(c, Vec3(20, 0, 0), 0);
  p.maxSize = 6;
  // Awake runs again so that 6, not the value the counter was created with, becomes the base.
  // Later levels add to that base: level 3 gives 6 + 3 = 9, not 8 + 3 = 11.
  p.Awake();  // content value 6
  int removed = 0;
  p.OnCollectableRemoved.Subscribe([&] { ++removed; });
  p.UpdateMaxSize(2);
  EXPECT_EQ(p.maxSize, 8);
  p.UpdateMaxSize(3);
  EXPECT_EQ(p.maxSize, 9);
  // Nothing was taken yet, so both calls come from the two capacity changes: each one raises the
  // removal event.
  EXPECT_EQ(removed, 2);
  Collectable* b[3];
  for (auto*& x : b) {
    x = &c.Take(CollectableType::Beer);
    ASSERT_TRUE(p.AddCollectable(*x));
  }
  EXPECT_FALSE(p.AddCollectable(*b[1]));  // already there
  EXPECT_EQ(b[0]->placedOn, CollectableHolder::CollectPoint);
  EXPECT_EQ(p.GetCollectable(), b[2]);
  EXPECT_EQ(p.GetCollectable(), b[1]);
}

TEST(PlayerPickUp, CounterGivesOneItemPerQuarterSecond) {
  Club c;
  CollectPoint& p = Counter(c, Vec3(0, 0, 0), 10);
  c.Frame();
  MovePlayer(c, Vec3(0, 0, 0));
  c.Seconds(1.0f);
  // Taken at once on contact, then every 0.25 s: 4 or 5 within the first second.
  EXPECT_GE(c.save->Count(), 4);
  // Takes at 0, 0.25, 0.5 and 0.75 s make four; the one due at 1 s may fall on either side of the
  // last frame.
  EXPECT_LE(c.save->Count(), 5);
  // Ten items need nine intervals, 2.25 s, which fits in the 3 s spent here in total.
  c.Seconds(2.0f);
  EXPECT_EQ(c.save->Count(), 10);
  EXPECT_FALSE(p.HasCollectable());
}

TEST(PlayerPickUp, WalkingOffMidTransferStopsTakingAndTheItemLands) {
  Club c;
  CollectPoint& p = Counter(c, Vec3(0, 0, 0), 5);
  c.Frame();
  MovePlayer(c, Vec3(0, 0, 0));
  // Three frames are 0.05 s: less than the 0.25 s between takes, so only one beer has left, and
  // less than the 0.2 s flight, so it is still in the air.
  c.Frame(3);
  ASSERT_EQ(c.save->Count(), 1);
  Collectable* flying = c.save->At(0);
  MovePlayer(c, Vec3(30, 0, 0));  // leaves while the item is still flying in
  c.Seconds(2);
  EXPECT_EQ(c.save->Count(), 1);
  EXPECT_EQ(p.Count(), 4);
  // The slot is local to the carrier, so the flight ends on it even though the player jumped 30
  // units away.
  EXPECT_NEAR(flying->transform().localPosition.y, 0.06f, 1e-4f);  // landed on the carrier
  EXPECT_EQ(flying->transform().parent(), &c.carrier->transform());
}

TEST(PlayerPickUp, FullCarrierTakesNothingFromACounter) {
  Club c;
  // The content has 15 rows of 3, so level -14 leaves one row: room for 3.
  c.carrier->UpdateCarrySize(-14);  // capacity 3
  for (int i = 0; i < 3; ++i) c.carrier->AddCollectable(c.Take(CollectableType::Vine));
  CollectPoint& p = Counter(c, Vec3(0, 0, 0), 4);
  c.Frame();
  MovePlayer(c, Vec3(0, 0, 0));
  c.Seconds(1);
  EXPECT_EQ(p.Count(), 4);
  EXPECT_EQ(c.save->Count(), 3);
}

TEST(PlayerPickUp, LooseMoneyAndOtherLayersReachNoWrongHandler) {
  Club c;
  // Stocked counters on every layer but the counters' own: a dispatcher that ignored the
  // layer would hand the player their beers.
  std::vector<CollectPoint*> others;
  // Layer 13 is left out because it is the counters' own, and 9 because it belongs to the items.
  // The tag is still the counters' own, so the layer alone must keep these zones from being used.
  for (int layer : {8, 10, 11, 12, 14, 15}) {
    GameObject& z = Zone(c, "Other" + std::to_string(layer), Vec3(0, 0, 0), layer, "CollectPoint");
    auto& p = z.AddComponent<CollectPoint>();
    p.collectableType = CollectableType::Beer;
    p.maxSize = 5;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(p.AddCollectable(c.Take(CollectableType::Beer)));
    others.push_back(&p);
  }
  Collectable& note = c.Take(CollectableType::Money);
  // The note's box starts at x 0.25 and the player's capsule reaches 0.4, so they overlap as soon
  // as the player stands at the origin.
  note.transform().SetPosition(Vec3(0.5f, 0.5f, 0));
  c.Frame();
  MovePlayer(c, Vec3(0, 0, 0));
  c.Seconds(1.5f);
  EXPECT_EQ(c.balance(), 1);
  // Money goes to the balance and takes no slot in the stack, while the note itself returns to its
  // pool.
  EXPECT_EQ(c.save->Count(), 0);
  EXPECT_TRUE(c.pools[0]->IsIdle(note));
  for (CollectPoint* p : others) EXPECT_EQ(p->Count(), 2) << p->gameObject().name;
}

TEST(TrashCan, ThrowsTopItemsAtIntervalsAndStopsWhenEmpty) {
  Club c;
  for (int i = 0; i < 5; ++i) c.carrier->AddCollectable(c.Take(CollectableType::Cocktail));
  GameObject& z = Zone(c, "Trash", Vec3(10, 0, 0), 0, "Untagged");
  auto& kill = c.ctx.scene().CreateObject("Kill", &z.transform());
  auto& trash = z.AddComponent<TrashCan>();
  trash.activationDuration = 1;
  trash.killPoint = &kill.transform();
  c.Frame();
  MovePlayer(c, Vec3(10, 0, 0));
  // The full activationDuration of 1 s applies before the first throw only: five items are left at
  // 0.9 s, four at 1.1 s, and the other four are gone by 1.6 s.
  c.Seconds(0.9f);
  EXPECT_EQ(c.save->Count(), 5);
  c.Seconds(0.2f);
  EXPECT_EQ(c.save->Count(), 4);
  c.Seconds(0.5f);
  EXPECT_EQ(c.save->Count(), 0);
  // Thrown items leave the stack before they are back in the pool, so the extra second lets the
  // last ones arrive before the counts are compared.
  c.Seconds(1);
  EXPECT_EQ(c.IdleOf(CollectableType::Cocktail), c.CreatedOf(CollectableType::Cocktail));
  // Stopped: new items picked up while standing there stay.
  c.carrier->AddCollectable(c.Take(CollectableType::Cocktail));
  c.Seconds(1);
  EXPECT_EQ(c.save->Count(), 1);
}

TEST(StackCollector, MovesOneKindUntilFullThenStops) {
  Club c;
  for (auto k : {CollectableType::Beer, CollectableType::Vine, CollectableType::Beer, CollectableType::Beer})
    c.carrier->AddCollectable(c.Take(k));
  GameObject& z = Zone(c, "Drop", Vec3(10, 0, 0), 0, "Untagged");
  auto& stack = c.ctx.scene().CreateObject("Stack").AddComponent<CollectableStackPoint>();
  // Three beers are carried but only two fit, so the transfer must end because the stack is full,
  // not because the beers ran out. The third must stay with the player rather than be lost.
  stack.maxSize = 2;
  auto& collector = z.AddComponent<StackCollector>();
  collector.collectableStackPoint = &stack;
  collector.collectableType = CollectableType::Beer;
  collector.activationDuration = 0.2f;
  c.Frame();
  MovePlayer(c, Vec3(10, 0, 0));
  c.Seconds(1);
  EXPECT_EQ(stack.Count(), 2);
  ASSERT_EQ(c.save->Count(), 2);
  // Beers are taken from the top down past the wine: Beer, Vine, Beer, Beer becomes Beer, Vine.
  EXPECT_EQ(c.save->At(0)->collectableType, CollectableType::Beer);  // the lowest beer stays
  EXPECT_EQ(c.save->At(1)->collectableType, CollectableType::Vine);
}

// Over a session of pick-ups, hand-overs and throws, every item of every kind is idle in
// its pool or held by exactly one holder.
TEST(Invariants, PoolsDoNotLeakAndHoldersAreExclusive) {
  Club c;
  CollectPoint& p = Counter(c, Vec3(0, 0, 0), 8);
  GameObject& z = Zone(c, "Trash", Vec3(10, 0, 0), 0, "Untagged");
  auto& trash = z.AddComponent<TrashCan>();
  trash.activationDuration = 0.1f;
  c.Frame();
  MovePlayer(c, Vec3(0, 0, 0));
  // One second takes only part of the eight beers, and the short stop at the trash leaves soon
  // after throwing begins. The second round collects and throws whatever is left, so items change
  // holder with both places in use.
  c.Seconds(1);
  MovePlayer(c, Vec3(10, 0, 0));
  c.Seconds(0.3f);
  MovePlayer(c, Vec3(0, 0, 0));
  c.Seconds(2);
  MovePlayer(c, Vec3(10, 0, 0));
  c.Seconds(3);
  for (int k = 0; k < kCollectableTypeCount; ++k) {
    auto type = CollectableType(k);
    SCOPED_TRACE(k);
    // The scene is counted independently of the pool's own figure, so an item destroyed on the
    // way, or made outside the pool, makes the two differ.
    EXPECT_EQ(c.LiveOf(type), c.CreatedOf(type));
    size_t held = 0;
    for (auto* item : c.ctx.scene().roots()) {
      for (auto* it : item->GetComponentsInChildren<Collectable>(true)) {
        if (it->collectableType != type) continue;
        bool idle = c.pools[k]->IsIdle(*it);
        bool carried = c.save->Contains(*it);
        bool counter = it->placedOn == CollectableHolder::CollectPoint;
        // A sum of 0 means an item nobody holds, and 2 means one with two holders, such as an idle
        // item still listed in the stack.
        EXPECT_EQ(int(idle) + int(carried) + int(counter), 1) << it->gameObject().Path();
        if (idle) {
          EXPECT_FALSE(it->gameObject().activeSelf());
        }
        held += carried || counter;
      }
    }
    // With idle and held items exclusive, their sum must give back everything the pool created;
    // the check holds for kinds that were never used too, with held at 0.
    EXPECT_EQ(c.IdleOf(type) + held, c.CreatedOf(type));
  }
  // The last stay at the trash is long enough to empty the stack, so the session ends with every
  // item idle.
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(c.save->Count(), 0);
  for (int k = 0; k < kCollectableTypeCount; ++k) EXPECT_LE(c.carrier->CarriedCount(), c.carrier->capacity());
}
