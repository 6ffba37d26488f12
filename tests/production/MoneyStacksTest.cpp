// Money stacks, the starter pile and the money counter.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "collectables/ClubFixture.h"
#include "platform/input/Input.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/Stores.h"
#include "platform/core/Transform.h"
#include "production/CollectableProducer.h"
#include "production/StarterPackage.h"
#include "ui/MoneyCounterIcon.h"
#include "ui/panels/CurrencyPanel.h"
#include "collectables/ObjectPool.h"

using namespace club;

namespace {
// Checks how money is produced, picked up, counted and saved, using the club fixture's player,
// carrier and currency counter. Stacks come from this helper, which makes a trigger box on the
// collecting layer; tests fill it by hand with ProduceCollectable, or by timer once
// isCustomProduce is off. Picked-up notes raise the carrier's static money events, the counter's
// balance follows them, and the balance is stored under the "Money" preference. The starter pile
// keeps its own saved count, so its test runs two clubs one after the other on the same database
// file.
CollectableProducer& MoneyStack(Club& c, const Vec3& at, int maxSize) {
  GameObject& z = c.ctx.scene().CreateObject("MoneyStack");
  z.transform().localPosition = at;
  z.layer = kCollectingAreaLayer;
  z.tag = "CollectableProducer";
  auto& col = z.AddComponent<BoxCollider>();
  col.isTrigger = true;
  col.size = Vec3(2, 2, 2);
  auto& p = z.AddComponent<CollectableProducer>();
  p.maxSize = maxSize;
  p.collectableType = CollectableType::Money;
  return p;
}
}  // namespace

TEST(CollectableProducer, TimedProductionRefillsOnePeriodAfterATake) {
  Club c;
  auto& p = MoneyStack(c, Vec3(20, 0, 0), 3);
  p.isCustomProduce = false;
  p.productionDuration = 2;
  p.collectableType = CollectableType::Beer;
  std::vector<int> counts;
  // Six frames shift the samples to 1.1 s, 2.1 s and so on, so none falls on the very moment an
  // item is produced.
  c.Frame(6);  // sample a little after each whole second
  for (int s = 1; s <= 10; ++s) {
    c.Seconds(1);
    counts.push_back(p.Count());
    if (s == 7) p.GetCollectable()->DestroyItself();
  }
  // Items are due at 2, 4 and 6 s, then the limit of 3 holds. The item taken at 7.1 s is already
  // replaced at the 8.1 s sample, so the refill does not wait a full 2 s from the take.
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3, 3, 3}));
}

TEST(CollectableProducer, FullStackRefusesAndProducedItemsPop) {
  Club c;
  auto& p = MoneyStack(c, Vec3(20, 0, 0), 10);
  int made = 0;
  // Adds up the results as 0 or 1: of twelve tries ten succeed, and the two beyond maxSize return
  // false without adding a note.
  for (int i = 0; i < 12; ++i) made += p.ProduceCollectable(Vec3(20, 0, 3));
  EXPECT_EQ(made, 10);
  EXPECT_EQ(p.Count(), 10);
  Collectable* last = p.GetCollectable();
  // A new item starts at 1.25 times its size and shrinks back to 1 within 0.8 s, even when it has
  // been taken from the stack in the meantime.
  EXPECT_NEAR(last->transform().localScale.x, 1.25f, 1e-4f);
  c.Seconds(0.8f);
  EXPECT_NEAR(last->transform().localScale.x, 1.f, 1e-4f);
  last->DestroyItself();
}

// Two stacks that the player touches in the same physics step: each pays its notes once.
TEST(CollectableProducer, TwoMoneyStacksTouchedTogetherPayEveryNoteOnce) {
  Club c;
  auto& a = MoneyStack(c, Vec3(0.8f, 0, 0), 50);
  auto& b = MoneyStack(c, Vec3(-0.8f, 0, 0), 50);
  for (int i = 0; i < 7; ++i) a.ProduceCollectable(Vec3(0.8f, 0, 1));
  for (int i = 0; i < 5; ++i) b.ProduceCollectable(Vec3(-0.8f, 0, 1));
  int spent = 0, collected = 0;
  PlayerCarrier::OnMoneyCollected().Subscribe([&](int32_t n) { collected += n; });
  PlayerCarrier::OnMoneySpend().Subscribe([&](int32_t n) { spent += n; });
  // The boxes are 2 wide, so they cover x from -0.2 to 1.8 and from -1.8 to 0.2. Standing at 0
  // puts the player inside both at once.
  c.player->transform().SetPosition(Vec3(0, 0, 0));
  c.Seconds(3);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(collected, 12);
  EXPECT_EQ(c.balance(), 0 + collected - spent);
  EXPECT_EQ(c.balance(), 12);
  // Equal idle and created counts mean that no note is still out: the 12 were paid and also handed
  // back to their pool.
  EXPECT_EQ(c.IdleOf(CollectableType::Money), c.CreatedOf(CollectableType::Money));
  EXPECT_EQ(c.ctx.stores().preferences().GetInt("Money"), 12);
}

TEST(StarterPackage, PartlyTakenPileComesBackWithWhatIsLeft) {
  // The process id keeps test processes running side by side from sharing a file, and the removal
  // below clears one left by an aborted run.
  auto path = std::filesystem::temp_directory_path() / ("nc_pile_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  // Both runs build the same full pile of 20, so any shortfall in the second can come only from
  // the saved state. The box spans z from 2 to 10 and the notes lie from 2.5 to 9.15, inside it.
  auto build = [](Club& c) -> StarterPackage& {
    Scene& s = c.ctx.scene();
    s.BeginBatch();
    GameObject& pile = s.CreateObject("StarterPile");
    pile.transform().localPosition = Vec3(0, 0, 6);
    auto& col = pile.AddComponent<BoxCollider>();
    col.isTrigger = true;
    col.size = Vec3(2, 2, 8);
    auto& pkg = pile.AddComponent<StarterPackage>();
    for (int i = 0; i < 20; ++i) {
      GameObject& note = s.Instantiate(*c.manager->PrefabOf(CollectableType::Money), &pile.transform());
      note.transform().localPosition = Vec3(0, 0.1f, -3.5f + float(i) * 0.35f);
    }
    s.EndBatch();
    c.Frame();
    return pkg;
  };
  {
    Club c(path.string());
    StarterPackage& pkg = build(c);
    int events = 0;
    pkg.OnMoneyCollected.Subscribe([&] { ++events; });
    EXPECT_EQ(pkg.LiveChildCount(), 20);
    // Walk into the near end only: the first notes are picked up.
    c.player->transform().SetPosition(Vec3(0, 0, 2.2f));
    c.Seconds(0.2f);
    c.player->transform().SetPosition(Vec3(0, 0, -5));  // leave before the notes land
    c.Seconds(2);
    // The event is expected once for the whole visit, not once per note.
    EXPECT_EQ(events, 1);
    int left = pkg.LiveChildCount();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 20);
    EXPECT_EQ(c.balance(), 20 - left);
    // This checks only that a saved entry loads as an int32; whether the number is right shows in
    // the second run.
    EXPECT_EQ(c.ctx.stores().save().Get("StarterPackage0", *TypeOf<int32_t>(), &left),
              SaveStore::LoadResult::Loaded);
  }
  int expected = 0;
  {
    // The first club is destroyed at the end of its block, so the file is released before this one
    // opens it.
    Club c(path.string());
    // The balance, restored from the same file, gives an independent count: with 4 notes banked,
    // 16 must come back.
    expected = 20 - c.balance();
    StarterPackage& pkg = build(c);
    c.Frame();
    EXPECT_EQ(pkg.LiveChildCount(), expected);
    EXPECT_EQ(pkg.count(), expected);
    // The surplus goes from the end of the pile: the first `expected` notes stay.
    std::vector<float> kept;
    // Destroyed notes can still be listed as children, so they are skipped. The player took notes
    // from the near end, yet the rebuilt pile keeps its first positions: the count is restored,
    // not which notes were taken.
    for (Transform* note : pkg.transform().children())
      if (!note->gameObject().IsDestroyed()) kept.push_back(note->localPosition.z);
    ASSERT_EQ(int(kept.size()), expected);
    for (int i = 0; i < expected; ++i) EXPECT_NEAR(kept[size_t(i)], -3.5f + float(i) * 0.35f, 1e-4f) << i;
  }
  std::filesystem::remove(path);
}

TEST(CurrencyController, EarnSpendAndTheDevelopmentKey) {
  Club c;
  c.Frame();
  EXPECT_EQ(c.balance(), 0);
  EXPECT_FALSE(c.ctx.stores().preferences().HasKey("Money"));  // written with the first change
  // One earned and one spent leave the balance at 0, so the key's presence shows that the changes
  // were written, not just that the value differs.
  PlayerCarrier::OnMoneyCollected().Raise(1);
  PlayerCarrier::OnMoneySpend().Raise(1);
  EXPECT_EQ(c.balance(), 0);
  EXPECT_TRUE(c.ctx.stores().preferences().HasKey("Money"));
  // V: ten icons fly to the counter, one unit each as it lands.
  Scene& s = c.ctx.scene();
  GameObject& iconTemplate = s.CreateObject("Icon", &s.templatesRoot());
  iconTemplate.AddComponent<Money3D>();
  auto& pool = s.CreateObject("Icons").AddComponent<ObjectPool>();
  pool.poolObject = &iconTemplate;
  c.currency->moneyPool = &pool;
  c.ctx.input().FeedKey(Input::Key::V, true);
  // The key has to be down during a frame to be seen, and is released right after so that the
  // press counts once.
  c.Frame();
  c.ctx.input().FeedKey(Input::Key::V, false);
  EXPECT_EQ(c.currency->iconsInFlight(), 10);
  EXPECT_EQ(c.balance(), 0);
  c.Seconds(1.f);
  // Only an upper bound is checked here, since how many icons have landed after 1 s depends on
  // their flight times.
  int midway = c.balance();
  EXPECT_LT(midway, 10);
  c.Seconds(3.f);
  EXPECT_EQ(c.balance(), 10);
  EXPECT_EQ(c.currency->iconsInFlight(), 0);
  EXPECT_EQ(pool.idleCount(), pool.createdCount());
  EXPECT_EQ(c.ctx.stores().preferences().GetInt("Money"), 10);
}

// The panel's AddMoney is the counter's in-world effect; without icons to fly, that effect
// still pays at once (the flat 2D effect would pay nothing).
TEST(CurrencyPanel, AddMoneyPlaysTheInWorldEffect) {
  Club c;
  c.Frame();
  auto& panel = c.ctx.scene().CreateObject("CurrencyPanel").AddComponent<UI::Panels::CurrencyPanel>();
  panel.currencyController = c.currency;
  int before = c.balance();
  panel.AddMoney(Vec3(1, 0, 1), 3);
  // Checked with no frame in between, so the 3 units must be paid inside the call itself.
  EXPECT_EQ(c.balance(), before + 3);
}
