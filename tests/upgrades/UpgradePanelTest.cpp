// Stations, pages, rows and buying through the upgrade panel.
#include "platform/stores/Preferences.h"
#include "upgrades/UpgradeClub.h"

using upclub::Club;
using upclub::Options;
using upclub::UT;

namespace {

Options Saved(const std::string& key, std::vector<int32_t> levels) {
  Options o;
  o.beforeLoad = [key, levels](Context& ctx) { ctx.stores().save().Set(key, levels); };
  return o;
}

}  // namespace

TEST(UpgradeStation, OpensAfterStandingAndClosesOnLeaving) {
  Club club;
  club.UntilPages();
  std::vector<std::pair<bool, int>> asked;
  UpgradeArea::OnPanelStateChanged().Subscribe([&](bool open, int id) { asked.push_back({open, id}); });

  // Off again within 0.3 s: never opens, but the closing is still announced.
  club.StepOnStation(0);
  club.Seconds(0.2f);
  club.StepOffStation(0);
  club.Seconds(0.5f);
  EXPECT_EQ(asked, (std::vector<std::pair<bool, int>>{{false, 1}}));
  EXPECT_FALSE(club.panel->IsShown);

  club.StepOnStation(1);
  club.Seconds(0.25f);
  EXPECT_FALSE(club.panel->IsShown);
  club.Seconds(0.1f);
  EXPECT_TRUE(club.panel->IsShown);
  EXPECT_EQ(club.panel->openPage(), 2);
  EXPECT_TRUE(club.creator->PageOf(2)->scrollParent->activeSelf());
  EXPECT_FALSE(club.creator->PageOf(1)->scrollParent->activeSelf());
  club.Seconds(1);
  EXPECT_EQ(asked.size(), 2u);  // opened once, not every frame
  club.StepOffStation(1);
  EXPECT_FALSE(club.panel->IsShown);
  EXPECT_FALSE(club.creator->PageOf(2)->scrollParent->activeSelf());

  // Through the physics: the player's own collider walking onto the station's volume.
  club.player->transform().SetPosition(club.stations[0]->transform().position());
  club.Seconds(0.45f);
  EXPECT_EQ(club.panel->openPage(), 1);
  club.player->transform().SetPosition(Vec3(0, 0, 0));
  club.Seconds(0.1f);
  EXPECT_EQ(club.panel->openPage(), -1);
}

// Pages in announcement order; types sharing a price id share a row, first type left.
TEST(UpgradeStation, PagesPairTypesWithTheSameId) {
  Options o;
  o.stations = {{1, {UT::BarAreaLevel, UT::BarAreaCapacity}}, {2, {UT::PlayerCapacity, UT::PlayerSpeed}}};
  Club club(o);
  club.UntilPages();
  ASSERT_EQ(club.creator->layoutItems.size(), 2u);
  LayoutItem* bar = club.creator->PageOf(1);
  ASSERT_EQ(bar->upgradeItems.size(), 1u);
  UpgradeItem* row = bar->upgradeItems[0].Get();
  EXPECT_EQ(row->upgradeType, UT::BarAreaLevel);
  EXPECT_TRUE(row->secondItemActive());
  EXPECT_EQ(row->upgradeType2, UT::BarAreaCapacity);
  EXPECT_EQ(row->infoText->text, "Beer Speed");
  EXPECT_EQ(row->infoText2->text, "Beer Stock");
  EXPECT_EQ(row->icon->sprite, "Beer");
  EXPECT_TRUE(row->button2Parent->activeSelf());
  // Different ids: a row each, the second column hidden.
  LayoutItem* player = club.creator->PageOf(2);
  ASSERT_EQ(player->upgradeItems.size(), 2u);
  EXPECT_FALSE(player->upgradeItems[0]->secondItemActive());
  EXPECT_FALSE(player->upgradeItems[0]->button2Parent->activeSelf());
}

// A station in the scene at load has its page made in the first frames, unlisted until the station is
// built and announces it; a station the panel never saw gets its page at its announcement.
// Both show the same rows, and listed pages sit under the parent in announcement order.
TEST(UpgradeStation, PagesMadeAheadMatchPagesMadeOnAnnouncement) {
  const std::vector<UT> types = {UT::PlayerSpeed, UT::BarAreaCapacity, UT::PlayerCapacity, UT::BarAreaLevel};
  Options o;
  o.hiddenStations = {{3, types}};
  Club club(o);
  club.Seconds(0.2f);  // one page a frame, long before the first announcement
  EXPECT_EQ(club.creator->preparedPageCount(), 3u);
  EXPECT_TRUE(club.creator->layoutItems.empty());
  const size_t madeAhead = club.creator->parent->childCount();
  club.UntilPages();
  EXPECT_EQ(club.creator->layoutItems.size(), 2u);
  EXPECT_EQ(club.creator->PageOf(3), nullptr);  // its station is not built yet

  club.stations[2]->gameObject().SetActive(true);
  club.Seconds(0.9f);
  EXPECT_EQ(club.creator->PageOf(3), nullptr);  // one second after the station starts
  club.Seconds(0.2f);
  LayoutItem* ahead = club.creator->PageOf(3);
  ASSERT_NE(ahead, nullptr);
  EXPECT_EQ(club.creator->preparedPageCount(), 0u);
  EXPECT_EQ(club.creator->parent->childCount(), madeAhead);  // nothing new was made

  club.AddStation(4, types);
  club.Seconds(1.1f);
  LayoutItem* late = club.creator->PageOf(4);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(club.creator->parent->childCount(), madeAhead + 1);

  auto rowsOf = [](LayoutItem& page) {
    std::vector<std::string> out;
    for (auto& r : page.upgradeItems) {
      UpgradeItem& row = *r;
      std::string line = row.gameObject().name + ":" + UpgradeTypeName(row.upgradeType) + " " + row.infoText->text + " " +
                         row.icon->sprite + " " + row.priceText->text;
      if (row.secondItemActive()) line += std::string(" | ") + UpgradeTypeName(row.upgradeType2) + " " + row.infoText2->text;
      out.push_back(line + (row.button2Parent->activeSelf() ? " second shown" : ""));
    }
    return out;
  };
  EXPECT_EQ(rowsOf(*ahead), rowsOf(*late));
  EXPECT_EQ(rowsOf(*ahead), (std::vector<std::string>{"RowPlayerSpeed:PlayerSpeed Walk Faster Arrow $40",
                                                        "RowBarAreaCapacity:BarAreaCapacity Beer Stock Beer $10 | BarAreaLevel Beer Speed second shown",
                                                        "RowPlayerCapacity:PlayerCapacity Carry More Star $5"}));
  std::vector<int> order;
  for (Transform* t : club.creator->parent->children())
    if (LayoutItem* page = t->GetComponent<LayoutItem>()) order.push_back(page->id);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// prices[L] until the list ends; then "MAX" with a greyed button. Three prices allow
// levels 0 to 3.
TEST(UpgradeRow, ShowsThePriceOfTheNextLevelOrMax) {
  struct Case {
    int level;
    std::string price;
    bool buyable;
  } cases[] = {{0, "$10", true}, {2, "$30", true}, {3, "MAX", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Club club(Saved("BeerBarsaveData", {c.level, 0}));
    club.balance() = 1000;
    club.UntilPages();
    club.OpenStation(0);
    auto shown = club.PriceOf(1, UT::BarAreaCapacity);
    EXPECT_EQ(shown.price, c.price);
    EXPECT_EQ(shown.buyable, c.buyable);
    UpgradeItem* row = club.Row(1, UT::BarAreaCapacity);
    EXPECT_EQ(row->buttonImage->color, c.buyable ? row->activeColor : row->disabledColor);
    EXPECT_EQ(club.Press(1, UT::BarAreaCapacity), c.buyable);
    EXPECT_EQ(club.balance(), c.buyable ? 1000 - std::stoi(c.price.substr(1)) : 1000);
  }
}

// A short balance greys the button, and it stays greyed until the next refresh even
// after money arrives.
TEST(UpgradeRow, ShortBalanceGreysTheButtonUntilTheNextRefresh) {
  Club club;
  club.data->upgradeInfos[UT::PlayerSpeed].prices = {100};
  club.balance() = 99;
  club.UntilPages();
  club.OpenStation(1);
  EXPECT_EQ(club.PriceOf(2, UT::PlayerSpeed).price, "$100");
  EXPECT_FALSE(club.PriceOf(2, UT::PlayerSpeed).buyable);
  EXPECT_FALSE(club.Press(2, UT::PlayerSpeed));
  club.Row(2, UT::PlayerSpeed)->Buy();  // even a click from code spends nothing
  club.Seconds(1);
  EXPECT_EQ(club.balance(), 99);
  EXPECT_EQ(club.playerUpgrade->moveSpeedLevel, 0);

  club.balance() = 150;
  club.Frame();
  EXPECT_FALSE(club.PriceOf(2, UT::PlayerSpeed).buyable);
  club.StepOffStation(1);
  club.OpenStation(1);
  EXPECT_TRUE(club.PriceOf(2, UT::PlayerSpeed).buyable);
}

// Pressing spends the price through the money counter, announces the purchase, hides the
// panel for the tour and shows it again with the next price.
TEST(UpgradeRow, BuyingSpendsHidesForTheTourAndShowsTheNextPrice) {
  Club club;
  club.balance() = 100;
  std::vector<int> spent;
  std::vector<UT> bought;
  UpgradeItem::OnMoneySpend().Subscribe([&](int a) { spent.push_back(a); });
  UpgradeItem::OnUpgradeClicked().Subscribe([&](UT t) { bought.push_back(t); });
  club.UntilPages();
  club.OpenStation(0);
  ASSERT_TRUE(club.Press(1, UT::BarAreaCapacity));
  EXPECT_EQ(spent, std::vector<int>{10});
  EXPECT_EQ(bought, std::vector<UT>{UT::BarAreaCapacity});
  EXPECT_EQ(club.balance(), 90);
  EXPECT_FALSE(club.panel->IsShown);
  EXPECT_FALSE(club.Press(1, UT::BarAreaCapacity));  // hidden during the tour: no second sale
  club.Seconds(2.1f);
  EXPECT_TRUE(club.panel->IsShown);
  EXPECT_EQ(club.PriceOf(1, UT::BarAreaCapacity).price, "$20");
  EXPECT_EQ(club.balance(), 90);
  EXPECT_EQ(club.ctx.stores().preferences().GetInt("Money", -1), 90);
}

// A row of an area not yet built stays hidden and appears at the first refresh after it
// is built.
TEST(UpgradeRow, RowsOfUnbuiltAreasStayHiddenUntilBuilt) {
  Options o;
  o.barBuilt = false;
  Club club(o);
  club.balance() = 100;
  club.UntilPages();
  club.OpenStation(0);
  UpgradeItem* row = club.Row(1, UT::BarAreaCapacity);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->gameObject().activeSelf());
  UpgradeItem::OnUpgradeClicked().Raise(UT::BarAreaCapacity);  // nobody hears it yet
  club.Seconds(2.5f);
  EXPECT_EQ(club.barUpgrade->stackLevel, 0);
  club.bar->SetActive(true);
  club.Frame();
  EXPECT_FALSE(row->gameObject().activeSelf());  // no refresh yet
  club.StepOffStation(0);
  club.OpenStation(0);
  EXPECT_TRUE(row->gameObject().activeSelf());
  EXPECT_EQ(club.PriceOf(1, UT::BarAreaCapacity).price, "$10");
}
