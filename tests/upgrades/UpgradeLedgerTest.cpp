// The simulator's upgrade book: what it records and the invariants it can find broken.
#include "sim/SimStats.h"
#include "sim/UpgradeLedger.h"
#include "upgrades/UpgradeClub.h"

using upclub::Club;
using upclub::UT;

namespace {
std::vector<std::string> Problems(const UpgradeLedger& ledger) {
  std::vector<std::string> out;
  ledger.Check([&](const std::string& p) { out.push_back(p); });
  return out;
}
}  // namespace

TEST(UpgradeLedger, RecordsPurchasesAndFindsBrokenInvariants) {
  Club club;
  club.balance() = 100;
  SimUpgradeStats stats;
  std::vector<std::string> notes;
  int spentHeard = 0;
  UpgradeLedger ledger(club.ctx, stats, [&](const std::string& e, const std::string&) { notes.push_back(e); });
  ledger.Load([&](int n) { spentHeard += n; });
  ledger.FirstFrame();
  EXPECT_EQ(stats.startLevels, 0);

  club.UntilPages();
  club.OpenStation(0);
  ASSERT_TRUE(club.Press(1, UT::BarAreaCapacity));
  club.Seconds(2.2f);
  ASSERT_EQ(stats.bought.size(), 1u);
  EXPECT_EQ(stats.bought[0].type, "BarAreaCapacity");
  EXPECT_EQ(stats.bought[0].level, 1);
  EXPECT_EQ(stats.bought[0].price, 10);
  EXPECT_EQ(stats.spent, 10);
  EXPECT_EQ(spentHeard, 10);
  EXPECT_EQ(notes, std::vector<std::string>{"UpgradeBought"});
  EXPECT_TRUE(Problems(ledger).empty());
  ledger.Finish();
  EXPECT_EQ(stats.endLevels, 1);  // the bar's stock level; every other level is 0

  // A price that is not the price list's, a saved level past its maximum, and seats that
  // do not match: each is named.
  UpgradeItem::OnMoneySpend().Raise(7);
  UpgradeItem::OnUpgradeClicked().Raise(UT::PlayerSpeed);
  club.Seconds(2.2f);
  club.barSave->saveData[0] = 9;
  std::vector<std::string> found = Problems(ledger);
  auto has = [&](const std::string& fragment) {
    for (auto& p : found)
      if (p.find(fragment) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("PlayerSpeed at level 0 cost 7 but its price list says 40"));
  EXPECT_TRUE(has("saved level 9 of BarAreaCapacity is outside 0..3"));
  EXPECT_EQ(found.size(), 2u);
}
