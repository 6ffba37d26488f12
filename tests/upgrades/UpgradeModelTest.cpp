// Levels, saves, purchases, the camera tour and designer actions of the upgradable areas.
#include <cstdio>
#include <optional>

#include "support/ExpectError.h"

#include "platform/stores/SaveStore.h"
#include "upgrades/UpgradeClub.h"

using upclub::Club;
using upclub::Options;
using upclub::UT;
using CT = CameraController::CameraType;

namespace {

std::string TempSave(const char* name) {
  std::string p = testing::TempDir() + "/upgrades_" + name + ".db";
  for (const char* ext : {"", "-wal", "-shm"}) std::remove((p + ext).c_str());
  return p;
}

Options WithSaved(const std::string& key, std::vector<int32_t> levels) {
  Options o;
  o.beforeLoad = [key, levels](Context& ctx) { ctx.stores().save().Set(key, levels); };
  return o;
}

std::vector<int32_t> Stored(Club& club, const std::string& key) {
  std::vector<int32_t> v;
  club.ctx.stores().save().Get(key, v);
  return v;
}

}  // namespace

// A fresh game seeds the list with the content levels; the first save then rewrites the
// two slots in place, and only saved values are pushed into the bar at the next start.
TEST(Upgradable, FreshSaveIsSeededAndSavedLevelsArePushedAtTheNextStart) {
  std::string path = TempSave("seed");
  {
    Options o;
    o.savePath = path;
    o.stackLevel = 2;
    o.productionLevel = 1;
    Club club(o);
    EXPECT_EQ(club.barSave->saveData, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(club.counter->maxSize, 6);                          // seeded: not pushed
    EXPECT_FLOAT_EQ(club.bartender->productionDuration, 2.5f);
    EXPECT_EQ(club.barUpgrade->LevelOf(UT::BarAreaCapacity), 2);
    UpgradeItem::OnUpgradeClicked().Raise(UT::BarAreaCapacity);
    club.Seconds(1);
    EXPECT_EQ(club.barSave->saveData, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(Stored(club, "BeerBarsaveData"), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(club.counter->maxSize, 9);  // the counter's content size plus the level
    club.ctx.Quit();
  }
  Options o;
  o.savePath = path;
  Club club(o);  // content levels 0 and 0 now; the save wins
  EXPECT_EQ(club.barUpgrade->stackLevel, 3);
  EXPECT_EQ(club.barUpgrade->productionLevel, 1);
  EXPECT_EQ(club.counter->maxSize, 9);
  EXPECT_FLOAT_EQ(club.bartender->productionDuration, 2.4f);
}

// The level step comes 0.75 s after the purchase, while the camera looks at the area for
// 2 s with input off and the panel told to hide; then everything comes back.
TEST(Upgradable, PurchaseRunsTheTourAndStepsTheLevelLater) {
  Club club;
  std::vector<bool> shown;
  Upgradable::isUpgradeShown().Subscribe([&](bool s) { shown.push_back(s); });
  UpgradeItem::OnUpgradeClicked().Raise(UT::BarAreaLevel);
  EXPECT_FALSE(club.input->isActive);
  EXPECT_EQ(shown, std::vector<bool>{false});
  EXPECT_EQ(club.camera->activeCameraType, CT::FocusCamera);
  EXPECT_EQ(club.camera->focusCamera->follow.Get(), &club.bar->transform());
  club.Seconds(0.7f);
  EXPECT_EQ(club.barUpgrade->productionLevel, 0);
  club.Seconds(0.1f);
  EXPECT_EQ(club.barUpgrade->productionLevel, 1);
  EXPECT_FLOAT_EQ(club.bartender->productionDuration, 2.4f);
  EXPECT_EQ(club.barParticle->playCount(), 1u);
  EXPECT_EQ(club.barUpgrade->LevelOf(UT::BarAreaLevel), 1);
  club.Seconds(1.25f);
  EXPECT_TRUE(club.input->isActive);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(club.camera->activeCameraType, CT::GameCamera);
}

// Only areas that offer a type hear its purchase: a beer bar ignores the wine bar's
// upgrade (no tour either), and several areas with one type all rise.
TEST(Upgradable, PurchaseReachesExactlyTheAreasOfferingTheType) {
  Club club;
  int tours = 0;
  Upgradable::isUpgradeShown().Subscribe([&](bool s) { tours += !s; });
  UpgradeItem::OnUpgradeClicked().Raise(UT::VineAreaLevel);
  club.Seconds(1);
  EXPECT_EQ(tours, 0);
  EXPECT_TRUE(club.input->isActive);
  EXPECT_EQ(club.barSave->saveData, (std::vector<int32_t>{0, 0}));

  UpgradeItem::OnUpgradeClicked().Raise(UT::PlayerSpeed);
  club.Seconds(1);
  EXPECT_EQ(tours, 1);
  EXPECT_EQ(club.playerUpgrade->moveSpeedLevel, 1);
  EXPECT_EQ(club.barUpgrade->productionLevel, 0);
}

TEST(Upgradable, PlayerLevelsDriveCarrySizeAndSpeed) {
  // Saved speed level 4 is pushed at start: 1 + 0.075 x 4.
  Club club(WithSaved("PlayersaveData", {2, 4}));
  EXPECT_FLOAT_EQ(club.playerController->moveSpeedMultiplier(), 1.3f);
  int columns = club.carrier->columnCount;
  int before = club.carrier->capacity();
  UpgradeItem::OnUpgradeClicked().Raise(UT::PlayerCapacity);
  club.Seconds(1);
  EXPECT_EQ(club.carrier->capacity(), before + columns);
  EXPECT_EQ(club.playerSave->saveData, (std::vector<int32_t>{3, 4}));
}

// Saved levels outside the price list's range are clamped with one error line each.
TEST(Upgradable, SavedLevelAboveItsMaximumIsClamped) {
  struct Case {
    std::vector<int32_t> saved, loaded;
    size_t errors;
  } cases[] = {
      {{3, 2}, {3, 2}, 0},   // exactly the maxima (three and two prices)
      {{7, 2}, {3, 2}, 1},
      {{-1, 9}, {0, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.saved));
    std::optional<ExpectError> expected;
    if (c.errors) expected.emplace("is clamped to");
    Club club(WithSaved("BeerBarsaveData", c.saved));
    EXPECT_EQ(club.barSave->saveData, c.loaded);
    EXPECT_EQ(club.barUpgrade->stackLevel, c.loaded[0]);
    EXPECT_EQ(club.ctx.log().errorCount(), c.errors);
    if (expected) {
      EXPECT_EQ(expected->seen(), int(c.errors));
    }
  }
}

// Designer actions of the level reached: at once with delay 0, later with a delay; a
// restart replays the production level's actions.
TEST(Upgradable, DesignerActionsRunOnTheirLevelAfterTheirDelay) {
  for (float delay : {0.f, 0.5f}) {
    SCOPED_TRACE(delay);
    Club club;
    Scene& s = club.ctx.scene();
    GameObject& sign = s.CreateObject("NeonSign", nullptr, false);
    GameObject& other = s.CreateObject("OtherLevel", nullptr, false);
    club.barUpgrade->upgradeActions = {{delay, 1, 1, {{&sign, true}}}, {0, 1, 2, {{&other, true}}}, {0, 2, 1, {{&other, true}}}};
    UpgradeItem::OnUpgradeClicked().Raise(UT::BarAreaLevel);
    club.Seconds(0.75f);
    while (club.barUpgrade->productionLevel == 0) club.Frame();
    EXPECT_EQ(sign.activeSelf(), delay == 0);  // the step's own frame
    club.Seconds(delay - 1 / 60.f);
    EXPECT_EQ(sign.activeSelf(), delay == 0);
    club.Frame(2);
    EXPECT_TRUE(sign.activeSelf());
    EXPECT_FALSE(other.activeSelf());  // another level, another kind
  }
}

TEST(Upgradable, LoadingReplaysTheActionsOfEveryReachedLevel) {
  Options o = WithSaved("BeerBarsaveData", {0, 2});
  GameObject* reached[3] = {};
  auto seed = o.beforeLoad;
  o.beforeLoad = [&, seed](Context& ctx) {
    seed(ctx);
    for (int i = 0; i < 3; ++i) reached[i] = &ctx.scene().CreateObject("Deco" + std::to_string(i + 1), nullptr, false);
  };
  // The actions must be set before the bar starts: build it hidden, then show it.
  o.barBuilt = false;
  Club club(o);
  club.barUpgrade->upgradeActions = {{0, 1, 1, {{reached[0], true}}}, {0, 1, 2, {{reached[1], true}}}, {0, 1, 3, {{reached[2], true}}}};
  club.bar->SetActive(true);
  club.Frame();
  EXPECT_TRUE(reached[0]->activeSelf());
  EXPECT_TRUE(reached[1]->activeSelf());
  EXPECT_FALSE(reached[2]->activeSelf());
}

// The sixth pad's tour plays the drink station's effect while the second focus camera
// looks at it.
TEST(Upgradable, SixthPadTourShowsTheDrinkStation) {
  std::vector<std::vector<BuildableArea::RequestedItem>> prices(8, padclub::Money(50));
  padclub::Club club(padclub::Options{prices, ":memory:", true, [](Context& ctx) {
                                        for (int i = 0; i < 4; ++i)
                                          ctx.stores().save().Set("Pad" + std::to_string(i) + "requestedItems",
                                                                  std::vector<BuildableArea::RequestedItem>{});
                                      }});
  ParticleEffect* fx = club.stationArea->particleSystem.Get();
  ASSERT_NE(fx, nullptr);
  club.Seconds(5);  // the fifth pad's own tour, restored: no station in it
  EXPECT_EQ(fx->playCount(), 0u);
  club.balance() = 50;
  club.PayFully(4);
  ASSERT_TRUE(club.pads[4]->isCreated());
  club.Seconds(3.9f);
  EXPECT_EQ(fx->playCount(), 0u);
  club.Seconds(0.3f);
  EXPECT_EQ(fx->playCount(), 1u);
  EXPECT_EQ(club.camera->activeCameraType, CT::FocusCamera2);
}
