// The greedy bot's spending rule: an upgrade first only when it pays back before the open
// pad would be paid, the best gain per unit of price among those, money kept back from the
// pad while the bot saves for the row it chose, and a pad paid once the balance covers it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/BotSpending.h"

namespace {
using Do = BotSpending::Do;
using Offer = BotSpending::Offer;

// The pad price at which `offer` just pays back in time.
int BreakEvenPad(const Offer& offer) { return int(std::ceil(float(offer.price) / BotSpending::Gain(offer.type))); }
}  // namespace

TEST(BotSpending, AnUpgradeComesFirstOnlyWhenItPaysBackBeforeThePad) {
  for (UpgradeType type : {UpgradeType::ArcadeLevel, UpgradeType::PlayerSpeed, UpgradeType::BarAreaCapacity}) {
    SCOPED_TRACE(UpgradeTypeName(type));
    Offer offer{type, 120};
    int pad = BreakEvenPad(offer);
    EXPECT_TRUE(BotSpending::PaysBackBeforePad(offer, pad));
    EXPECT_FALSE(BotSpending::PaysBackBeforePad(offer, pad - 2)) << "a dearer pad than it saves on";
    EXPECT_TRUE(BotSpending::PaysBackBeforePad(offer, -1)) << "with no pad left every row is worth it";
  }
  EXPECT_FALSE(BotSpending::PaysBackBeforePad({UpgradeType::ArcadeLevel, 0}, -1)) << "a row at its maximum has no price";
  // Rooms gain the club more than stock does: the same price waits for a dearer pad.
  EXPECT_LT(BreakEvenPad({UpgradeType::ArcadeLevel, 100}), BreakEvenPad({UpgradeType::BarAreaCapacity, 100}));
}

TEST(BotSpending, ChoosesTheMostGainPerPriceAmongTheRowsThatPayBack) {
  const Offer stock{UpgradeType::BarAreaCapacity, 40};  // little gain, cheap
  const Offer room{UpgradeType::ArcadeLevel, 200};      // much gain, dear
  const Offer room2{UpgradeType::FoosballLevel, 200};   // the same gain and price
  const Offer maxed{UpgradeType::PlayerSpeed, 0};
  ASSERT_GT(BotSpending::Gain(room.type) / 200, BotSpending::Gain(stock.type) / 40) << "the cases assume the room row scores best";
  const int roomPad = BreakEvenPad(room);
  struct Case {
    const char* what;
    std::vector<Offer> offers;
    int pad;
    int chosen;
  } cases[] = {
      {"no pad: the best score of all", {stock, room}, -1, 1},
      {"a pad the best row just beats", {stock, room}, roomPad, 1},
      {"a pad no row beats", {stock, room}, roomPad - 2, -1},
      {"equal rows: the first stays", {room2, room}, -1, 0},
      {"a row at its maximum is skipped", {maxed, stock}, -1, 1},
      {"nothing offered", {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BotSpending::Choose(c.offers, c.pad), c.chosen);
  }
}

TEST(BotSpending, SavesForTheChosenRowAndOtherwisePaysThePadInOneWalk) {
  const Offer chosen{UpgradeType::ArcadeLevel, 150};
  struct Case {
    const char* what;
    int balance, pad;
    const Offer* saving;
    bool idle;
    Do expected;
  } cases[] = {
      {"saving: the pad gets nothing, however much is there", 149, 20, &chosen, true, Do::Nothing},
      {"saving: buys once the balance covers the price", 150, 20, &chosen, false, Do::BuyUpgrade},
      {"saving with no pad left", 400, -1, &chosen, false, Do::BuyUpgrade},
      {"short of what the pad asks", 499, 500, nullptr, false, Do::Nothing},
      {"what the pad asks", 500, 500, nullptr, false, Do::PayPad},
      {"more than the pad asks", 900, 500, nullptr, false, Do::PayPad},
      {"idle with a little money", 1, 500, nullptr, true, Do::PayPad},
      {"no pad open", 500, -1, nullptr, true, Do::Nothing},
      {"no money", 0, 5, nullptr, true, Do::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BotSpending::Next(c.balance, c.pad, c.saving, c.idle), c.expected);
  }
}
