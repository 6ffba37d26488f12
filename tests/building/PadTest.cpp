#include <cmath>
#include <cstdio>
#include <map>

#include "building/ItemFlight.h"
#include "building/PadClub.h"
#include "platform/services/Analytics.h"

using padclub::Club;
using padclub::Money;
using padclub::Options;
using Item = BuildableArea::RequestedItem;

namespace {

// The money drawn in each payment step (one step per frame at most).
struct StepRecorder {
  explicit StepRecorder(Club& c) : club(c) {
    PlayerCarrier::OnMoneySpend().Subscribe([this](int32_t a) {
      if (active) current += a;
    });
  }
  void Frame() {
    current = 0;
    club.Frame();
    if (current) steps.push_back(current);
  }
  Club& club;
  bool active = true;
  int current = 0;
  std::vector<int> steps;
};

std::vector<int> Repeat(std::vector<std::pair<int, int>> runs) {
  std::vector<int> out;
  for (auto [value, count] : runs) out.insert(out.end(), size_t(count), value);
  return out;
}

std::string TempSave(const char* name) {
  std::string p = testing::TempDir() + "/pads_" + name + ".db";
  std::remove(p.c_str());
  std::remove((p + "-wal").c_str());
  std::remove((p + "-shm").c_str());
  return p;
}

}  // namespace

// Big prices go in chunks drawn from the balance; each case states the steps by hand.
TEST(PayPad, TakesMoneyInStepsAndChunks) {
  struct Case {
    int price, balance;
    std::vector<int> steps;
    int remaining;
  } cases[] = {
      // 31, 31, then 11 while more than 101 remain, 4 while more than 11, then 1.
      {250, 1000, Repeat({{31, 2}, {11, 8}, {4, 23}, {1, 8}}), 0},
      // A balance too small for chunks still pays one unit per step, until it runs out.
      {250, 5, Repeat({{1, 5}}), 245},
      // Once the balance is 50 or less, the 4-steps stop at more than 21 remaining.
      {30, 40, Repeat({{4, 3}, {1, 18}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("price " + std::to_string(c.price) + ", balance " + std::to_string(c.balance));
    Club club(Options{{Money(c.price), Money(10)}});
    club.balance() = c.balance;
    StepRecorder rec(club);
    club.StepOn(0);
    for (int i = 0; i < 300; ++i) rec.Frame();
    EXPECT_EQ(rec.steps, c.steps);
    EXPECT_EQ(club.balance(), c.balance - (c.price - c.remaining));
    EXPECT_EQ(club.pads[0]->RemainingPrice(), c.remaining);
    EXPECT_EQ(club.pads[0]->isCreated(), c.remaining == 0);
    if (c.remaining > 0) {
      EXPECT_EQ(club.IndicatorCount(0, CollectableType::Money), c.remaining);
    }
  }
}

TEST(PayPad, PaidPadBuildsActivatesAndOpensTheNext) {
  Club club(Options{{Money(40), Money(10)}});
  club.balance() = 100;
  int collected = 0;
  club.pads[0]->OnMoneyCollected.Subscribe([&] { ++collected; });
  ASSERT_EQ(club.unlocks, std::vector<int>{0});
  EXPECT_FALSE(club.padObjects[1]->activeSelf());
  club.Seconds(1.1f);
  EXPECT_EQ(club.baker->rebuildCount(), 1);  // the baker's own, 1 s after it was created
  club.PayFully(0);
  ASSERT_TRUE(club.pads[0]->isCreated());
  EXPECT_FALSE(club.pads[0]->restoredAtStart());
  EXPECT_EQ(club.balance(), 60);
  EXPECT_EQ(collected, 16);  // one per note handed over: eight 4-steps, then eight 1-steps
  EXPECT_EQ(club.activated, std::vector<int>{0});
  EXPECT_FALSE(club.padObjects[0]->activeSelf());
  EXPECT_TRUE(club.buildings[0]->activeSelf());
  // Re-parented beside the pad, growing back to its own size.
  EXPECT_EQ(club.buildings[0]->transform().parent(), club.padObjects[0]->transform().parent());
  EXPECT_LT(club.buildings[0]->transform().localScale.x, 2.f);
  club.Seconds(0.5f);
  EXPECT_FLOAT_EQ(club.buildings[0]->transform().localScale.x, 2.f);
  EXPECT_EQ(club.baker->rebuildCount(), 2);  // once the building has grown in
  EXPECT_EQ(club.unlocks, (std::vector<int>{0, 1}));
  EXPECT_TRUE(club.padObjects[1]->activeSelf());
  ASSERT_EQ(club.unlock->OpenPad(), club.pads[1]);
  Vec3 where;
  ASSERT_TRUE(club.unlock->OpenPadPosition(where));
  EXPECT_FLOAT_EQ(where.x, 4.f);
  const auto& events = club.ctx.analytics().sent();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "LevelReached:0");
  // Every paid note went back to the money pool.
  EXPECT_EQ(club.pools[0]->idleCount(), club.pools[0]->createdCount());
}

// A pad waiting hidden has its board's rows from its first frames, one per line of its price: opening
// it shows its price on them, and makes no new ones.
TEST(PayPad, HiddenPadsHaveTheirBoardRowsBeforeTheyOpen) {
  Club club(Options{{Money(10), {{CollectableType::Money, 5}, {CollectableType::Beer, 3}}}});
  club.balance() = 100;
  club.Frame(2);  // boards are made one pad a frame
  GenericInGameResourceUI* board = club.pads[1]->inGameResourceUI.Get();
  EXPECT_FALSE(club.padObjects[1]->activeSelf());
  EXPECT_EQ(board->rowObjectCount(), 2u);
  EXPECT_EQ(board->items().Count(), 0u);  // nothing shown before the pad opens
  club.PayFully(0);
  club.Seconds(0.5f);
  ASSERT_TRUE(club.padObjects[1]->activeSelf());
  EXPECT_EQ(club.IndicatorCount(1, CollectableType::Money), 5);
  EXPECT_EQ(club.IndicatorCount(1, CollectableType::Beer), 3);
  EXPECT_EQ(board->rowObjectCount(), 2u);
}

TEST(PayPad, GoodsArePaidFromTheCarriedStackNewestEntryFirst) {
  Club club(Options{{{Item{CollectableType::Beer, 2}, Item{CollectableType::Money, 3}}, Money(5)}});
  club.balance() = 3;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(club.carrier->AddCollectable(*club.pools[1]->GetObjectFromPool()));
  club.Frame(30);
  club.PayFully(0);
  EXPECT_TRUE(club.pads[0]->isCreated());
  EXPECT_EQ(club.balance(), 0);
  EXPECT_EQ(club.carrier->CarriedCount(), 0);
}

TEST(PayPad, SteppingOffSavesTheRemainderAndARestartResumesIt) {
  std::string path = TempSave("resume");
  int remaining = 0;
  {
    Club club(Options{{Money(100), Money(10)}, path});
    club.balance() = 1000;
    club.StepOn(0);
    club.Frame(24);  // 0.3 s wait, then a few chunked steps
    club.StepOff(0);
    remaining = club.pads[0]->RemainingPrice();
    ASSERT_GT(remaining, 0);
    ASSERT_LT(remaining, 100);
    std::vector<Item> stored;
    ASSERT_EQ(club.ctx.stores().save().Get("Pad0requestedItems", stored), SaveStore::LoadResult::Loaded);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].needed, remaining);
    club.ctx.Quit();
  }
  Club club(Options{{Money(100), Money(10)}, path});
  EXPECT_EQ(club.pads[0]->RemainingPrice(), remaining);
  EXPECT_EQ(club.IndicatorCount(0, CollectableType::Money), remaining);
  club.balance() = remaining;
  club.PayFully(0);
  EXPECT_TRUE(club.pads[0]->isCreated());
  EXPECT_EQ(club.balance(), 0);
}

TEST(PayPad, SavedPadsReplayInOrderBeforePlay) {
  std::vector<std::vector<Item>> prices(8, Money(50));
  Club club(Options{prices, ":memory:", true, [](Context& ctx) {
                      for (int i = 0; i < 6; ++i)
                        ctx.stores().save().Set("Pad" + std::to_string(i) + "requestedItems", std::vector<Item>{});
                    }});
  club.Frame(20);
  EXPECT_EQ(club.activated, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(club.unlocks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(UnlockSystem::unlockIndex(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(club.pads[size_t(i)]->isCreated()) << i;
    EXPECT_TRUE(club.pads[size_t(i)]->restoredAtStart()) << i;
    EXPECT_TRUE(club.buildings[size_t(i)]->activeSelf()) << i;
  }
  EXPECT_TRUE(club.padObjects[6]->activeSelf());
  EXPECT_FALSE(club.pads[6]->isCreated());
  EXPECT_FALSE(club.padObjects[7]->activeSelf());
  EXPECT_TRUE(club.ctx.analytics().sent().empty());  // a restore is not a level reached
  club.Seconds(1.2f);
  EXPECT_EQ(club.baker->rebuildCount(), 1);  // only the baker's own rebuild after 1 s
}

TEST(PayPad, EmptyContentPriceBuildsAtStart) {
  Club club(Options{{{}, Money(10)}});
  club.Frame(3);
  EXPECT_TRUE(club.pads[0]->isCreated());
  EXPECT_EQ(club.activated, std::vector<int>{0});
  EXPECT_EQ(club.unlock->OpenPad(), club.pads[1]);
  // Completing the last pad opens nothing more.
  club.balance() = 10;
  club.PayFully(1);
  EXPECT_TRUE(club.pads[1]->isCreated());
  EXPECT_EQ(club.unlock->OpenPad(), nullptr);
  EXPECT_EQ(club.unlocks, (std::vector<int>{0, 1}));
}

// The tour: from the fifth pad on the camera looks at the new pad, and at the sixth also at
// the drink upgrade station (skipped when there is none).
TEST(PayPad, CameraTourAtTheFifthAndSixthPads) {
  using CT = CameraController::CameraType;
  struct Case {
    size_t paid;  // pad paid; opens paid + 1
    bool station;
    bool tour;
    bool stationLook;
  } cases[] = {{2, true, false, false}, {3, true, true, false}, {4, true, true, true}, {4, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pay pad " + std::to_string(c.paid) + (c.station ? " with station" : " without station"));
    std::vector<std::vector<Item>> prices(7, Money(1));
    size_t paid = c.paid;
    Club club(Options{prices, ":memory:", c.station, [paid](Context& ctx) {
                        for (size_t i = 0; i < paid; ++i)
                          ctx.stores().save().Set("Pad" + std::to_string(i) + "requestedItems", std::vector<Item>{});
                      }});
    club.Seconds(7);  // restored tours (pad 4 reopened at index 4) run out first
    club.camera->ActivateCamera(CT::GameCamera, 0);
    ASSERT_EQ(club.unlock->OpenPad(), club.pads[c.paid]);
    club.balance() = 1;
    club.PayFully(c.paid);
    ASSERT_TRUE(club.pads[c.paid]->isCreated());
    Transform& next = club.padObjects[c.paid + 1]->transform();
    club.Seconds(1.9f);
    EXPECT_EQ(club.camera->activeCameraType, CT::GameCamera);
    EXPECT_TRUE(club.input->isActive);
    club.Seconds(0.2f);  // 2.1 s
    EXPECT_EQ(club.camera->activeCameraType, c.tour ? CT::FocusCamera : CT::GameCamera);
    EXPECT_EQ(club.input->isActive, !c.tour);
    if (c.tour) {
      EXPECT_EQ(club.camera->focusCamera->follow.Get(), &next);
    }
    club.Seconds(2.0f);  // 4.1 s
    EXPECT_EQ(club.camera->activeCameraType, c.stationLook ? CT::FocusCamera2 : CT::GameCamera);
    EXPECT_EQ(club.input->isActive, !c.stationLook);
    if (c.stationLook) {
      EXPECT_EQ(club.camera->focusCamera2->follow.Get(), club.station);
    }
    club.Seconds(2.0f);  // 6.1 s
    EXPECT_EQ(club.camera->activeCameraType, CT::GameCamera);
    EXPECT_TRUE(club.input->isActive);
  }
}

// The hop's peak value is -0.5 / y0; a slot height at or near zero would put an infinity
// into the curve and the item's transform, so the curve is then left as it is.
TEST(PayPad, FlightGuardsASlotHeightNearZero) {
  struct Case {
    float y0;
    bool ok;
    float value;
  } cases[] = {{0.5f, true, -1.f}, {-0.25f, true, 2.f}, {0.f, false, 0}, {0.004f, false, 0}, {NAN, false, 0}};
  for (const Case& c : cases) {
    float v = 0;
    EXPECT_EQ(item_flight::PeakValue(c.y0, v), c.ok) << c.y0;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value);
    }
  }
  // Paid notes come from the pool with a slot height of 0: every transform stays finite.
  Club club(Options{{Money(5), Money(5)}});
  club.balance() = 5;
  Keyframe before = club.pads[0]->collectYCurve[1];
  club.StepOn(0);
  for (int i = 0; i < 40; ++i) {
    club.Frame();
    for (auto* item : club.pads[0]->quad->gameObject().GetComponentsInChildren<Collectable>(true)) {
      Vec3 p = item->transform().localPosition, s = item->transform().localScale;
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
      ASSERT_TRUE(std::isfinite(s.x)) << "frame " << i;
    }
  }
  EXPECT_EQ(club.pads[0]->collectYCurve[1], before);
  EXPECT_TRUE(club.pads[0]->isCreated());
}
