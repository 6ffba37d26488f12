// How the greedy bot buys upgrades. Every built station's rows are priced from the
// price list and the area's current level, and BotSpending picks the row to save for.
// The bot walks to its station once it can pay; there it waits for the page to open and
// presses the row's button like a finger: down, then up.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Math.h"
#include "sim/BotSpending.h"
#include "upgrades/UpgradeType.h"

class Context;
class UpgradeArea;
class UpgradePanel;
class UpgradeData;
class SceneIndex;

class UpgradeShopper {
 public:
  struct Pick {
    UpgradeType type = UpgradeType::BarAreaCapacity;
    int price = 0;
    int stationId = 0;
    Vec3 station{0, 0, 0};
  };

  // Reads the stations (kind `stationKind`) and the panel (`panelKind`) off `index`, which
  // the bot keeps and outlives this.
  UpgradeShopper(Context& ctx, SceneIndex& index, size_t stationKind, size_t panelKind);
  ~UpgradeShopper();
  // The row worth saving for while the open pad still asks `padRemaining` (-1: no pad),
  // among the stations that are built. Worked out again only when something it reads may
  // have moved: the pad's price, the stations (each scan), a level (every upgradable area
  // saves after each change of level), a new building; otherwise the last answer stands.
  bool Best(int padRemaining, Pick& pick);
  // The pick is still for sale at its price: its station is shown and its level unbought.
  bool StillOffered(const Pick& pick);
  enum class Step { Busy, Pressed, GaveUp };
  // At the station, each frame: presses the pick's buy button once the page is open.
  // GaveUp when there is nothing to press for a while (the row greyed or gone).
  Step Press(const Pick& pick);

 private:
  void Scan();
  const UpgradeData* Data();
  Context& _ctx;
  SceneIndex& _index;
  size_t _stationKind, _panelKind;
  double _nextScan = 0;
  std::vector<Ref<UpgradeArea>> _stations;
  std::vector<BotSpending::Offer> _offers;  // Best's rows, kept so a call allocates nothing
  std::vector<UpgradeArea*> _offeredAt;     // the station of each row, during one call
  bool Choose(int padRemaining, Pick& pick);
  struct Answer {
    bool known = false;
    int padRemaining = 0;
    uint64_t changes = 0;
    bool found = false;
    Pick pick;
  } _best;
  // Counts the saves and buildings that may move a price or a station; held by the
  // subscriptions too, which outlive this object at teardown.
  std::shared_ptr<uint64_t> _changes = std::make_shared<uint64_t>(0);
  Ref<UpgradePanel> _panel;
  bool _fingerDown = false;
  Vec2 _at{0, 0};
  float _waited = 0;
};
