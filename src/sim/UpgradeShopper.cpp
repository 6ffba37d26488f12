/*
 * Chooses an upgrade for the bot and later taps its buy button through the touch input. Best and
 * StillOffered answer from the stations and price list, while Press works the panel over several
 * frames. All of them go through Scan, which refreshes the stations and panel at most every two
 * game seconds. The shared counter _changes ties this together: scans, saves, new buildings and
 * purchases raise it, and Best repeats its work only when it has moved.
 */
#include "sim/UpgradeShopper.h"

#include "platform/base/Time.h"
#include "sim/BotSpending.h"
#include "sim/SceneIndex.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "building/BuildableArea.h"
#include "save/SaveData.h"
#include "upgrades/LayoutItem.h"
#include "upgrades/Upgradable.h"
#include "upgrades/UpgradeArea.h"
#include "upgrades/UpgradeData.h"
#include "upgrades/UpgradeItem.h"
#include "upgrades/UpgradePanel.h"
#include "upgrades/UpgradePanelCreator.h"

UpgradeShopper::UpgradeShopper(Context& ctx, SceneIndex& index, size_t stationKind, size_t panelKind)
    : _ctx(ctx), _index(index), _stationKind(stationKind), _panelKind(panelKind) {
  std::shared_ptr<uint64_t> changes = _changes;
  Save::SaveData::Class().OnDestroyed.Subscribe([changes](Save::SaveData*) { ++*changes; });
  BuildableArea::OnCreateBuilding().Subscribe([changes] { ++*changes; });
  UpgradeItem::OnUpgradeClicked().Subscribe([changes](UpgradeType) { ++*changes; });
}

UpgradeShopper::~UpgradeShopper() = default;

// The shown stations, and the panel wherever it is (hidden until a station opens it), as a
// walk of the scene would find them.
void UpgradeShopper::Scan() {
  if (_ctx.time().time < _nextScan) return;
  // Between scans the lists can be up to two game seconds old, so users of the handles check for
  // null and for hidden objects.
  _nextScan = _ctx.time().time + 2.0;
  ++*_changes;  // the stations and the panel are read again
  _index.Refresh();
  _index.Collect(_stationKind, _stations);
  _panel = _index.First<UpgradePanel>(_panelKind, true);
}

// Null while the panel or its creator is missing, which callers treat as nothing for sale.
const UpgradeData* UpgradeShopper::Data() {
  Scan();
  UpgradePanel* panel = _panel.Get();
  UpgradePanelCreator* creator = panel ? panel->upgradePanelCreator.Get() : nullptr;
  return creator ? creator->upgradeData.Get() : nullptr;
}

bool UpgradeShopper::Best(int padRemaining, Pick& pick) {
  // Must come before the comparison: a scan that is due raises the counter and so voids the stored
  // answer.
  Scan();
  if (_best.known && _best.padRemaining == padRemaining && _best.changes == *_changes) {
    // When nothing was found, `pick` is left as the caller passed it.
    if (_best.found) pick = _best.pick;
    return _best.found;
  }
  bool found = Choose(padRemaining, pick);
  _best = {true, padRemaining, *_changes, found, pick};
  return found;
}

// Fills _offers and _offeredAt in step, so the index BotSpending returns finds both the row and
// its station. The station pointers are good for this call only; the pick carries the id and
// position instead.
bool UpgradeShopper::Choose(int padRemaining, Pick& pick) {
  const UpgradeData* data = Data();
  if (!data) return false;
  // Lists kept between calls; only the chosen row's station is placed in the world.
  _offers.clear();
  _offeredAt.clear();
  for (const Ref<UpgradeArea>& r : _stations) {
    UpgradeArea* station = r.Get();
    if (!station || !station->gameObject().activeInHierarchy()) continue;
    for (UpgradeType type : station->upgradeTypes) {
      Upgradable* u = Upgradable::ForType(type);
      if (!u || !u->gameObject().activeInHierarchy()) continue;
      int price = data->PriceAt(type, u->LevelOf(type));
      if (price <= 0) continue;  // at its maximum
      _offers.push_back({type, price});
      _offeredAt.push_back(station);
    }
  }
  int chosen = BotSpending::Choose(_offers, padRemaining);
  // A negative index means that no row was chosen.
  if (chosen < 0) return false;
  UpgradeArea* station = _offeredAt[size_t(chosen)];
  pick = {_offers[size_t(chosen)].type, _offers[size_t(chosen)].price, station->id, station->transform().position()};
  return true;
}

bool UpgradeShopper::StillOffered(const Pick& pick) {
  const UpgradeData* data = Data();
  if (!data) return false;
  for (const Ref<UpgradeArea>& r : _stations) {
    UpgradeArea* station = r.Get();
    if (!station || station->id != pick.stationId || !station->gameObject().activeInHierarchy()) continue;
    Upgradable* u = Upgradable::ForType(pick.type);
    // Comparing the price also reveals a level bought meanwhile: a pick made at 100 fails once the
    // next level asks 150.
    if (u && u->gameObject().activeInHierarchy() && data->PriceAt(pick.type, u->LevelOf(pick.type)) == pick.price) return true;
  }
  return false;
}

// A tap takes two calls: the first puts the finger down and returns Busy, the next lifts it and
// returns Pressed. The caller must therefore call again after the touch begins. Pressed says that
// the tap was made, not that the purchase went through.
UpgradeShopper::Step UpgradeShopper::Press(const Pick& pick) {
  if (_fingerDown) {  // lift the finger the frame after it went down: a tap
    _ctx.input().FeedTouch(0, Input::TouchPhase::Ended, _at);
    _fingerDown = false;
    _waited = 0;
    return Step::Pressed;
  }
  Scan();
  UpgradePanel* panel = _panel.Get();
  UpgradePanelCreator* creator = panel ? panel->upgradePanelCreator.Get() : nullptr;
  LayoutItem* page = creator ? creator->PageOf(pick.stationId) : nullptr;
  // The page opens 0.3 s after stepping on, and the panel fades in: wait a little.
  auto wait = [&] {
    // Waiting time adds up over calls until a tap or giving up resets it: with frames of 0.25 s,
    // the sixth waiting call reaches 1.5 s and gives up.
    if ((_waited += _ctx.time().deltaTime) < 1.5f) return Step::Busy;
    _waited = 0;
    return Step::GaveUp;
  };
  if (!panel || !page || panel->openPage() != pick.stationId || panel->canvasGroup().alpha < 1) return wait();
  Button* button = nullptr;
  // A row can sell two types; the second one counts only while it is active.
  for (const Ref<UpgradeItem>& rr : page->upgradeItems) {
    UpgradeItem* row = rr.Get();
    if (!row || !row->gameObject().activeInHierarchy()) continue;
    if (row->upgradeType == pick.type) button = row->buyButton.Get();
    else if (row->secondItemActive() && row->upgradeType2 == pick.type) button = row->buyButton2.Get();
  }
  if (!button || !button->IsInteractable()) return wait();
  auto* rect = button->GetComponent<RectTransform>();
  if (!rect) return Step::GaveUp;
  Ui::Refresh();
  Vec3 c[4];
  rect->GetWorldCorners(c);
  // Corners 0 and 2 are diagonal, so their midpoint is the centre: (100, 200) and (180, 240) give
  // (140, 220).
  Vec2 centre((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
  // If something else would receive a touch at that point, the tap would miss the button, so wait
  // for it to clear.
  if (Ui::ButtonAt(centre) != button) return wait();
  // Stored so that the finger lifts where it went down, even if the button moves in between.
  _at = centre;
  _ctx.input().FeedTouch(0, Input::TouchPhase::Began, _at);
  _fingerDown = true;
  return Step::Busy;
}
