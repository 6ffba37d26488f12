// A club built in code for the upgrade tests, on the pay-pad club (save manager, pools,
// money counter, player and carrier, camera rig, input switch): the active level with its
// upgradable list, a price asset, a beer bar with its upgrades, the player's upgrades, the
// upgrade panel with its row and page templates, and stations to stand on.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/PadClub.h"
#include "collectables/CollectPoint.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/view/ParticleEffect.h"
#include "player/PlayerController.h"
#include "production/BarController.h"
#include "production/BartenderController.h"
#include "upgrades/BarAreaUpgrade.h"
#include "upgrades/LayoutItem.h"
#include "upgrades/PlayerUpgrade.h"
#include "upgrades/UpgradableSaveData.h"
#include "upgrades/UpgradeArea.h"
#include "upgrades/UpgradeData.h"
#include "upgrades/UpgradeItem.h"
#include "upgrades/UpgradePanel.h"
#include "upgrades/UpgradePanelCreator.h"

namespace upclub {

using UT = UpgradeType;

// Only savePath and beforeLoad reach the pad club's options; the other fields are read while this
// club builds its own scene. Assigning an empty list to stations, as the room tests do, gives a
// club with no station to stand on.
struct Options {
  std::string savePath = ":memory:";
  std::function<void(Context&)> beforeLoad;  // e.g. stored levels
  bool barBuilt = true;                      // false: the bar waits hidden, as behind a pad
  int stackLevel = 0, productionLevel = 0;   // the bar's content levels
  // Stations: id and types, in row order.
  std::vector<std::pair<int, std::vector<UT>>> stations = {{1, {UT::BarAreaCapacity, UT::BarAreaLevel}},
                                                           {2, {UT::PlayerCapacity, UT::PlayerSpeed}}};
  // Stations that wait hidden at load, as behind a pad: shown with ShowStation.
  std::vector<std::pair<int, std::vector<UT>>> hiddenStations;
};

struct Club : padclub::Club {
  // The base club is built first, so the player, carrier, game manager and scene used below
  // already exist. Everything added here is then wired inside one batch, because components get
  // their fields after AddComponent, and the closing Frame() runs the finished scene once before a
  // test touches it.
  explicit Club(Options o = {}) : padclub::Club(padclub::Options{{}, o.savePath, false, o.beforeLoad}) {
    Scene& s = ctx.scene();
    s.BeginBatch();
    auto& levels = s.CreateObject("Levels").AddComponent<LevelController>();
    levels.SetEnabled(false);  // only its active level matters here
    level = &s.CreateObject("Level").AddComponent<LevelManager>();
    levels.activeLevel = level;
    GameManager::Instance()->gameplayController->levelController = &levels;

    data = &s.CreateObject("UpgradeData", &s.assetsRoot()).AddComponent<UpgradeData>();
    // Each entry ends with its price list, one price per purchase: Beer Stock has three levels to
    // buy, Beer Speed two. Tests add or replace entries through data after construction, before
    // they build the member that reads them.
    data->upgradeInfos[UT::BarAreaCapacity] = {"Beer Stock", 1, "Beer", {10, 20, 30}};
    data->upgradeInfos[UT::BarAreaLevel] = {"Beer Speed", 1, "Beer", {15, 25}};
    data->upgradeInfos[UT::VineAreaLevel] = {"Wine Speed", 4, "Wine", {10}};
    data->upgradeInfos[UT::PlayerCapacity] = {"Carry More", 2, "Star", {5, 6, 7, 8, 9}};
    data->upgradeInfos[UT::PlayerSpeed] = {"Walk Faster", 3, "Arrow", {40, 40, 40, 40, 40}};

    // BuildBar and BuildPlayerUpgrade register themselves in level->upgradableList and copy the
    // data pointer, and BuildPanel hands data to the creator, so level and data must be set before
    // these calls.
    BuildBar(o);
    BuildPlayerUpgrade();
    BuildPanel();
    // Visible stations are added before hidden ones, which fixes their indices: with the default
    // options, index 0 is station id 1, and the first hidden station gets index 2.
    for (auto& [id, types] : o.stations) AddStation(id, types);
    for (auto& [id, types] : o.hiddenStations) AddStation(id, types, false);
    s.EndBatch();
    Frame();
  }

  void BuildBar(const Options& o) {
    Scene& s = ctx.scene();
    // Every other bar object is a child of this root, so its active flag alone hides or shows the
    // counter, bartender and particle together.
    GameObject& root = s.CreateObject("BeerBar", nullptr, o.barBuilt);
    bar = &root;
    GameObject& counterObj = s.CreateObject("Counter", &root.transform());
    counter = &counterObj.AddComponent<CollectPoint>();
    counter->collectableType = CollectableType::Beer;
    counter->maxSize = 6;
    counter->stackPoint = &s.CreateObject("Stack", &counterObj.transform()).transform();
    GameObject& man = s.CreateObject("Bartender", &root.transform());
    bartender = &man.AddComponent<BartenderController>();
    bartender->produceItem = CollectableType::Beer;
    bartender->productionDuration = 2.5f;
    bartender->isMove = false;
    bartender->collectPoint = counter;
    bartender->holdPoint = &s.CreateObject("Hand", &man.transform()).transform();
    bartender->stackPoint = &s.CreateObject("StackPoint", &root.transform()).transform();
    bartender->producePoint = &s.CreateObject("ProducePoint", &root.transform()).transform();
    auto& barController = root.AddComponent<BarController>();
    barController.bartenderController = bartender;
    barController.collectPoint = counter;
    barSave = &root.AddComponent<UpgradableSaveData>();
    barUpgrade = &root.AddComponent<BarAreaUpgrade>();
    barUpgrade->barController = &barController;
    barUpgrade->upgradableSaveData = barSave;
    barUpgrade->upgradeData = data;
    barUpgrade->stackLevel = o.stackLevel;
    barUpgrade->productionLevel = o.productionLevel;
    barParticle = &s.CreateObject("Fx", &root.transform()).AddComponent<ParticleEffect>();
    barUpgrade->upgradeParticle = barParticle;
    // One component serves both types, so a lookup by capacity or by level reaches the same
    // upgrade and the same save data.
    level->upgradableList[UT::BarAreaCapacity] = barUpgrade;
    level->upgradableList[UT::BarAreaLevel] = barUpgrade;
  }

  void BuildPlayerUpgrade() {
    playerController = &player->AddComponent<PlayerController>();
    playerController->SetEnabled(false);  // no character controller here: it must not walk
    playerSave = &player->AddComponent<UpgradableSaveData>();
    playerUpgrade = &player->AddComponent<PlayerUpgrade>();
    // The carrier and player come from the pad club, so a purchase acts on the same player that
    // steps on stations.
    playerUpgrade->playerCarrier = carrier;
    playerUpgrade->playerController = playerController;
    playerUpgrade->upgradableSaveData = playerSave;
    playerUpgrade->upgradeData = data;
    level->upgradableList[UT::PlayerCapacity] = playerUpgrade;
    level->upgradableList[UT::PlayerSpeed] = playerUpgrade;
  }

  // One column of a row: a name label over a buy button carrying its price label.
  struct Column {
    Text* name;
    Button* button;
    Image* image;
    Text* price;
  };
  // The suffix keeps the two column objects apart by name, and x shifts the whole column, since
  // the label and the buy button are both its children.
  Column MakeColumn(GameObject& row, const std::string& suffix, float x) {
    Scene& s = ctx.scene();
    GameObject& col = Ui::CreateElement(s, "Column" + suffix, row.transform(), Vec2(240, 150));
    col.GetComponent<RectTransform>()->anchoredPosition = Vec2(x, 0);
    Column c{};
    c.name = &Ui::CreateElement(s, "Name", col.transform(), Vec2(240, 50)).AddComponent<Text>();
    GameObject& buy = Ui::CreateElement(s, "Buy", col.transform(), Vec2(240, 90));
    c.image = &buy.AddComponent<Image>();
    c.button = &buy.AddComponent<Button>();
    c.price = &Ui::CreateElement(s, "Price", buy.transform(), Vec2(240, 90)).AddComponent<Text>();
    return c;
  }

  // The panel itself hangs under the canvas, while the page and row are built under the templates
  // root and only handed to the creator. Tests therefore look up rows through Row(), never through
  // the objects made here.
  void BuildPanel() {
    Scene& s = ctx.scene();
    GameObject& canvas = Ui::CreateCanvas(s, "Canvas");
    GameObject& panelObj = Ui::CreateElement(s, "UpgradePanel", canvas.transform(), Vec2(680, 900));
    panelObj.AddComponent<CanvasGroup>();
    panel = &panelObj.AddComponent<UpgradePanel>();
    panel->isFaded = false;  // show and hide at once: the tests look at single frames
    creator = &panelObj.AddComponent<UpgradePanelCreator>();
    panel->upgradePanelCreator = creator;
    creator->upgradeData = data;
    creator->parent = &Ui::CreateElement(s, "Pages", panelObj.transform(), Vec2(680, 900)).transform();

    GameObject& page = Ui::CreateElement(s, "Page", s.templatesRoot(), Vec2(680, 900));
    auto& layout = page.AddComponent<LayoutItem>();
    GameObject& scroll = Ui::CreateElement(s, "Scroll", page.transform(), Vec2(680, 900));
    GameObject& rows = Ui::CreateElement(s, "Rows", scroll.transform(), Vec2(680, 900));
    rows.AddComponent<VerticalLayoutGroup>().spacing = 10;
    layout.scrollParent = &scroll;
    layout.layoutParent = rows.GetComponent<RectTransform>();
    creator->pageTemplate = &layout;

    GameObject& row = Ui::CreateElement(s, "Row", s.templatesRoot(), Vec2(640, 160));
    auto& item = row.AddComponent<UpgradeItem>();
    item.icon = &Ui::CreateElement(s, "Icon", row.transform(), Vec2(100, 100)).AddComponent<Image>();
    // The columns sit 280 apart and are 240 wide, which leaves a gap of 40, so a touch at the
    // centre of one buy button cannot land on the other.
    Column a = MakeColumn(row, "1", -120), b = MakeColumn(row, "2", 160);
    item.infoText = a.name, item.buyButton = a.button, item.buttonImage = a.image, item.priceText = a.price;
    item.infoText2 = b.name, item.buyButton2 = b.button, item.buttonImage2 = b.image, item.priceText2 = b.price;
    // The second button's parent is its whole column, so switching this one object covers the name
    // label as well as the button and price.
    item.button2Parent = &b.button->gameObject().transform().parent()->gameObject();
    creator->rowTemplate = &item;
  }

  UpgradeArea& AddStation(int id, std::vector<UT> types, bool active = true) {
    Scene& s = ctx.scene();
    GameObject& obj = s.CreateObject("Station" + std::to_string(id), nullptr, active);
    // The position uses the count before this station is appended, hidden ones included: the first
    // stands at x 20, the second at 25, the third at 30.
    obj.transform().localPosition = Vec3(20.f + 5.f * float(stations.size()), 0, 20);  // away from the player
    auto& col = obj.AddComponent<BoxCollider>();
    col.isTrigger = true;
    auto& area = obj.AddComponent<UpgradeArea>();
    area.id = id;
    area.upgradeTypes = std::move(types);
    stations.push_back(&area);
    return area;
  }

  // Pages are announced 1 s (real time) after the stations start.
  void UntilPages() { Seconds(1.1f); }
  // The trigger callback is called directly with the player's collider, so the player need not
  // move to the station. The argument is an index into stations, not a station id, and must be
  // below its size.
  void StepOnStation(size_t i) { stations[i]->OnTriggerEnter(*playerCollider); }
  void StepOffStation(size_t i) { stations[i]->OnTriggerExit(*playerCollider); }
  // The player stays on the station afterwards; leaving takes a separate StepOffStation.
  void OpenStation(size_t i) {
    StepOnStation(i);
    Seconds(0.35f);
  }

  // The row showing `type` on the page of station `id` (either column), or nullptr.
  UpgradeItem* Row(int id, UT type) {
    // The creator has to have made the page already, so tests run UntilPages() first; without a
    // page the result is nullptr, the same as for a type the page does not show.
    LayoutItem* page = creator->PageOf(id);
    if (!page) return nullptr;
    for (auto& r : page->upgradeItems)
      if (UpgradeItem* row = r.Get(); row && (row->upgradeType == type || (row->secondItemActive() && row->upgradeType2 == type)))
        return row;
    return nullptr;
  }
  struct Shown {
    std::string price;
    bool buyable;
  };
  // A missing row gives "(no row)", which a test can tell from the empty text of a row without a
  // price label.
  Shown PriceOf(int id, UT type) {
    UpgradeItem* row = Row(id, type);
    if (!row) return {"(no row)", false};
    // Row() only returns a row that shows the type, so if the first column does not match, the
    // second must. For a row holding BarAreaCapacity and BarAreaLevel, asking for BarAreaLevel
    // picks priceText2 and buyButton2.
    bool second = row->upgradeType != type;
    Text* t = (second ? row->priceText2 : row->priceText).Get();
    Button* b = (second ? row->buyButton2 : row->buyButton).Get();
    return {t ? t->text : "", b && b->interactable};
  }
  // A finger on the row's button: true when the touch reached it and it clicked.
  bool Press(int id, UT type) {
    // Unlike raising OnUpgradeClicked directly, this goes through the UI's own hit test, so false
    // can mean either no such row or a touch that did not click.
    UpgradeItem* row = Row(id, type);
    if (!row) return false;
    Button* b = (row->upgradeType != type ? row->buyButton2 : row->buyButton).Get();
    // The refresh comes before the corners are read so that they reflect the current layout and
    // not an earlier position.
    Ui::Refresh();
    Vec3 c[4];
    b->GetComponent<RectTransform>()->GetWorldCorners(c);
    // Corners 0 and 2 are opposite, so their average is the button's centre: (100, 200) and (340,
    // 290) give (220, 245).
    return Ui::Click(Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f));
  }

  // These pointers are set by the constructor and the build methods it calls, and they refer to
  // objects the scene created; the club does not delete them.
  LevelManager* level = nullptr;
  UpgradeData* data = nullptr;
  GameObject* bar = nullptr;
  CollectPoint* counter = nullptr;
  BartenderController* bartender = nullptr;
  UpgradableSaveData* barSave = nullptr;
  BarAreaUpgrade* barUpgrade = nullptr;
  ParticleEffect* barParticle = nullptr;
  PlayerController* playerController = nullptr;
  UpgradableSaveData* playerSave = nullptr;
  PlayerUpgrade* playerUpgrade = nullptr;
  UpgradePanel* panel = nullptr;
  UpgradePanelCreator* creator = nullptr;
  // Kept in creation order, which the Step and Open helpers index and AddStation uses for spacing.
  std::vector<UpgradeArea*> stations;
};

}  // namespace upclub
