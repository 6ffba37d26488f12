// The player's carried stack: capacity, slots, hand-overs, money and persistence.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "collectables/ClubFixture.h"
#include "platform/stores/SaveStore.h"
#include "platform/stores/Stores.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"

using namespace club;

namespace {
struct CountLog {
  std::vector<int> counts;
  void Watch(PlayerCarrier& c) {
    c.OnCarryCountChanged.Subscribe([this](int32_t n) { counts.push_back(n); });
  }
};
}  // namespace

TEST(PlayerCarrier, CapacityFollowsUpgrades) {
  Club c;
  EXPECT_EQ(c.carrier->capacity(), 45);
  c.carrier->UpdateCarrySize(2);
  EXPECT_EQ(c.carrier->rowCount, 17);
  EXPECT_EQ(c.carrier->capacity(), 51);
  c.carrier->IncreaseRows();
  EXPECT_EQ(c.carrier->capacity(), 68);
  c.carrier->UpdateCarrySize(0);  // levels add to the content's rows, not the current ones
  EXPECT_EQ(c.carrier->capacity(), 60);
}

// Room made for the last carry-size level: the upgrades up to it and a full stack at it
// leave the carried items' list where it was.
TEST(PlayerCarrier, KeepsTheRoomOfItsLastCarryLevel) {
  Club c;
  c.carrier->ReserveCarryLevels(2);
  const Transform& holder = c.carrier->transform();
  const auto* room = holder.children().data();
  c.carrier->UpdateCarrySize(1);
  c.carrier->UpdateCarrySize(2);
  ASSERT_EQ(c.carrier->capacity(), 51);
  for (int i = 0; i < 51; ++i) ASSERT_TRUE(c.carrier->AddCollectable(c.Take(CollectableType::Beer)));
  EXPECT_EQ(c.carrier->CarriedCount(), 51);
  EXPECT_EQ(holder.children().data(), room);
}

TEST(PlayerCarrier, SlotsStackFlushAndOpenColumns) {
  Club c;
  // Column distance becomes the deepest box of all six kinds before the first frame (the
  // dance ticket's, though only beers are carried).
  EXPECT_FLOAT_EQ(c.carrier->columnDistance, kDeepestItem);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(c.carrier->AddCollectable(c.Take(CollectableType::Beer)));
  Collectable* first = c.save->At(0);
  Collectable* second = c.save->At(1);
  Collectable* sixteenth = c.save->At(15);
  EXPECT_FLOAT_EQ(first->localPosition.y, 0.06f);
  EXPECT_FLOAT_EQ(second->localPosition.y, 0.06f + kItemSize.y);
  EXPECT_FLOAT_EQ(sixteenth->localPosition.y, 0.06f);
  EXPECT_FLOAT_EQ(sixteenth->localPosition.z, -kDeepestItem);
  c.Seconds(2);  // flights land on the recorded slots, collider off, held by the carrier
  EXPECT_NEAR(second->transform().localPosition.y, 0.06f + kItemSize.y, 1e-4f);
  EXPECT_NEAR(sixteenth->transform().localPosition.z, -kDeepestItem, 1e-4f);
  EXPECT_EQ(sixteenth->transform().parent(), &c.carrier->transform());
  EXPECT_EQ(sixteenth->placedOn, CollectableHolder::PlayerCarrier);
  EXPECT_FALSE(sixteenth->IsColliderEnabled());
}

TEST(PlayerCarrier, TakesByKindFromTheTopAndRelays) {
  Club c;
  CountLog log;
  log.Watch(*c.carrier);
  Collectable& lowBeer = c.Take(CollectableType::Beer);
  Collectable& cocktail = c.Take(CollectableType::Cocktail);
  Collectable& highBeer = c.Take(CollectableType::Beer);
  for (Collectable* i : {&lowBeer, &cocktail, &highBeer}) c.carrier->AddCollectable(*i);
  c.Seconds(1);
  bool isNull = true;
  EXPECT_EQ(c.carrier->RemoveCollectable(CollectableType::Beer, isNull), &highBeer);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(c.carrier->RemoveCollectable(CollectableType::Cocktail, isNull), &cocktail);
  EXPECT_EQ(c.save->At(0), &lowBeer);
  EXPECT_EQ(c.carrier->RemoveCollectable(CollectableType::Vine, isNull), nullptr);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(log.counts, (std::vector<int>{1, 2, 3, 2, 1}));

  // Removing the bottom of three drops the two above it at once.
  Collectable& a = c.Take(CollectableType::Vine);
  Collectable& b = c.Take(CollectableType::Vine);
  c.carrier->AddCollectable(a);
  c.carrier->AddCollectable(b);
  c.Seconds(1);
  c.carrier->RemoveCollectable(CollectableType::Beer, isNull);
  EXPECT_FLOAT_EQ(a.transform().localPosition.y, 0.06f);
  EXPECT_FLOAT_EQ(b.transform().localPosition.y, 0.06f + ItemSize(CollectableType::Vine).y);
}

TEST(PlayerCarrier, EmptyHandOverReportsNoneWithoutSideEffects) {
  Club c;
  CountLog log;
  log.Watch(*c.carrier);
  int spent = 0;
  PlayerCarrier::OnMoneySpend().Subscribe([&](int32_t a) { spent += a; });
  size_t idle = c.IdleOf(CollectableType::Money);
  bool isNull = false;
  EXPECT_EQ(c.carrier->RemoveCollectableLast(isNull), nullptr);
  EXPECT_TRUE(isNull);
  isNull = false;
  EXPECT_EQ(c.carrier->RemoveCollectable(CollectableType::Beer, isNull), nullptr);
  EXPECT_TRUE(isNull);
  isNull = false;
  EXPECT_EQ(c.carrier->RemoveCollectable(CollectableType::Money, isNull), nullptr);  // balance 0
  EXPECT_TRUE(isNull);
  EXPECT_FALSE(c.carrier->GetMoney(1));
  EXPECT_TRUE(log.counts.empty());
  EXPECT_EQ(spent, 0);
  EXPECT_EQ(c.IdleOf(CollectableType::Money), idle);
  EXPECT_EQ(c.save->_collectables.size(), 0u);
}

TEST(PlayerCarrier, FullStackRefusesGoodsButNeverMoney) {
  Club c;
  c.carrier->UpdateCarrySize(-13);  // 3 columns of 2
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(c.carrier->AddCollectable(c.Take(CollectableType::Beer)));
  EXPECT_FALSE(c.carrier->HasSpace());
  Collectable& extra = c.Take(CollectableType::Cocktail);
  EXPECT_FALSE(c.carrier->AddCollectable(extra));
  EXPECT_FALSE(extra.IsColliderEnabled());  // the refused item keeps its collider off
  EXPECT_EQ(c.save->Count(), 6);
  EXPECT_FALSE(c.carrier->AddCollectable(*c.save->At(0)));  // already carried: never twice
  int collected = 0;
  PlayerCarrier::OnMoneyCollected().Subscribe([&](int32_t a) { collected += a; });
  EXPECT_TRUE(c.carrier->AddCollectable(c.Take(CollectableType::Money)));
  c.Seconds(1);
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(c.balance(), 1);
  EXPECT_EQ(c.save->Count(), 6);
}

// Money is conserved: every note counts once, whatever happens during its flight.
TEST(PlayerCarrier, MoneyNotesCountOnceAcrossFramesAndHolderChanges) {
  Club c;
  int collected = 0;
  PlayerCarrier::OnMoneyCollected().Subscribe([&](int32_t a) { collected += a; });
  c.carrier->transform().localPosition = Vec3(0, 0, 0);
  std::vector<Collectable*> notes;
  for (int i = 0; i < 5; ++i) {
    Collectable& n = c.Take(CollectableType::Money);
    n.transform().SetPosition(Vec3(float(i) * 2.f, 0, 3));
    notes.push_back(&n);
    c.carrier->AddCollectable(n);
    c.carrier->AddCollectable(n);  // offered twice in one frame: one flight
  }
  c.Frame(3);
  for (Collectable* n : notes) c.carrier->AddCollectable(*n);  // again mid-flight
  // One note is taken over by somebody else mid-flight: the player never gets it.
  GameObject& other = c.ctx.scene().CreateObject("Other");
  notes[4]->PlaceCollectableOn(other.transform(), CollectableHolder::CollectingArea);
  c.Seconds(2);
  EXPECT_EQ(collected, 4);
  EXPECT_EQ(c.balance(), 4);
  EXPECT_EQ(c.carrier->moneyInFlight(), 1u);  // the stale entry of the taken-over note
  // That note comes back later and flies in again: counted then, once.
  c.carrier->AddCollectable(*notes[4]);
  c.Seconds(2);
  EXPECT_EQ(c.balance(), 5);
  EXPECT_EQ(c.carrier->moneyInFlight(), 0u);
}

TEST(PlayerCarrier, NoteFlyingToAPlayerThatIsHiddenGoesBackToThePool) {
  Club c;
  Collectable& n = c.Take(CollectableType::Money);
  n.transform().SetPosition(Vec3(0, 0, 5));
  c.carrier->AddCollectable(n);
  c.Frame(2);
  c.player->SetActive(false);
  c.Frame(2);
  EXPECT_TRUE(c.pools[0]->IsIdle(n));
  EXPECT_EQ(c.balance(), 1);  // it was already picked up: the money is the player's
  c.player->SetActive(true);
  c.Seconds(1);
  EXPECT_EQ(c.balance(), 1);
}

TEST(PlayerCarrier, PayingMakesNotesOutOfTheBalance) {
  Club c;
  c.balance() = 2;
  bool isNull = true;
  Collectable* note = c.carrier->RemoveCollectable(CollectableType::Money, isNull);
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(c.balance(), 1);
  EXPECT_FALSE(note->IsColliderEnabled());
  EXPECT_TRUE(c.carrier->GetMoney(1));
  EXPECT_FALSE(c.carrier->GetMoney(1));
  EXPECT_EQ(c.balance(), 0);
  note->DestroyItself();
}

// The carried kinds are in the save store at the end of every frame that changed them, so
// a killed game restores the stack it showed; a clean restart restores it too.
TEST(PlayerCarrySave, MixedStackSurvivesKillAndRestart) {
  auto path = std::filesystem::temp_directory_path() / ("nc_carry_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  using K = CollectableType;
  std::vector<K> kinds = {K::Beer, K::Vine, K::GameRoomTicket, K::Beer, K::DanceTicket};
  {
    Club c(path.string());
    for (K k : kinds) {
      c.carrier->AddCollectable(c.Take(k));
      c.Frame();
      std::vector<K> stored;
      ASSERT_EQ(c.ctx.stores().save().Get("Player_collectables", stored), SaveStore::LoadResult::Loaded);
      EXPECT_EQ(stored, c.save->_collectables);
    }
    bool isNull;
    Collectable* ticket = c.carrier->RemoveCollectable(K::GameRoomTicket, isNull);
    ticket->DestroyItself();
    c.Frame();
    std::vector<K> stored;
    c.ctx.stores().save().Get("Player_collectables", stored);
    EXPECT_EQ(stored, (std::vector<K>{K::Beer, K::Vine, K::Beer, K::DanceTicket}));
  }
  {
    Club c(path.string());
    ASSERT_EQ(c.save->Count(), 4);
    std::vector<K> restored;
    for (int i = 0; i < 4; ++i) restored.push_back(c.save->At(i)->collectableType);
    EXPECT_EQ(restored, (std::vector<K>{K::Beer, K::Vine, K::Beer, K::DanceTicket}));
    // A wine on a beer sits flush: half of each box above the beer's slot.
    EXPECT_FLOAT_EQ(c.save->At(1)->transform().localPosition.y, 0.06f + kItemSize.y / 2 + ItemSize(K::Vine).y / 2);
    EXPECT_EQ(c.save->At(3)->placedOn, CollectableHolder::PlayerCarrier);
    // A restored item handed back joins its kind's pool, so the accounting still holds.
    bool isNull;
    c.carrier->RemoveCollectable(K::Vine, isNull)->DestroyItself();
    EXPECT_EQ(c.IdleOf(K::Vine) + 0, c.CreatedOf(K::Vine));
  }
  std::filesystem::remove(path);
}

// Higher items in a column fly longer (duration x (1 + 0.15 x height)), along an arc whose
// middle key is rewritten to half a unit above both the start and the slot.
TEST(PlayerCarrier, FlightTimeGrowsWithHeightAndTheArcClearsStartAndSlot) {
  Club c;
  c.carrier->yCurve.keys = {Keyframe{0, 0}, Keyframe{0.5f, 0}, Keyframe{1, 0}};
  std::vector<Collectable*> beers;
  for (int i = 0; i < 6; ++i) {
    Collectable& b = c.Take(CollectableType::Beer);
    b.transform().SetPosition(c.carrier->transform().position() + Vec3(5, 1, 0));
    beers.push_back(&b);
    ASSERT_TRUE(c.carrier->AddCollectable(b));
  }
  // Item 0 flies 0.2 s, item 5 flies 0.2 x 1.75 = 0.35 s.
  float peak = -1e9f;
  for (int f = 0; f < 17; ++f) {  // 0.28 s
    c.Frame();
    peak = std::max(peak, beers[5]->transform().localPosition.y);
  }
  EXPECT_NEAR(beers[0]->transform().localPosition.x, 0, 1e-4f);
  EXPECT_GT(std::fabs(beers[5]->transform().localPosition.x), 0.05f);  // still on its way
  c.Seconds(0.12f);
  EXPECT_NEAR(beers[5]->transform().localPosition.x, 0, 1e-4f);
  float slot = beers[5]->localPosition.y;
  EXPECT_NEAR(beers[5]->transform().localPosition.y, slot, 1e-4f);
  // Started 1 unit above the carrier: the arc tops out at slot + 1 + 0.5.
  EXPECT_NEAR(peak, slot + 1 + 0.5f, 0.05f);
}
