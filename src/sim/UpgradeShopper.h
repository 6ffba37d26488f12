// How the greedy bot buys upgrades. Every built station's rows are priced from the
// price list and the area's current level; the best row is the one with the most
// expected earnings per unit of price (a kind's weight over its price: room levels and
// seats earn most, stock and carry size least), among those costing at most half of what
// the open pad still asks (they pay back before the pad would), or among all once no pad
// is left. The bot saves for that row and walks to its station when it can pay. There it
// waits for the page to open and presses the row's button like a finger: down, then up.
#pragma once
#include <string>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Math.h"
#include "upgrades/UpgradeType.h"

class Context;
class UpgradeArea;
class UpgradePanel;

class UpgradeShopper {
 public:
  struct Pick {
    UpgradeType type = UpgradeType::BarAreaCapacity;
    int price = 0;
    int stationId = 0;
    Vec3 station{0, 0, 0};
    float score = 0;
  };

  explicit UpgradeShopper(Context& ctx);
  // The best row priced at most `maxPrice` (-1: any), among the stations that are built.
  bool Best(int maxPrice, Pick& pick);
  // The dearest upgrade worth buying while the open pad still asks `padRemaining` (-1: no pad).
  static int PriceLimit(int padRemaining);
  enum class Step { Busy, Pressed, GaveUp };
  // At the station, each frame: presses the pick's buy button once the page is open.
  // GaveUp when there is nothing to press for a while (the row greyed or gone).
  Step Press(const Pick& pick);
  static float Weight(UpgradeType type);

 private:
  void Scan();
  Context& _ctx;
  double _nextScan = 0;
  std::vector<Ref<UpgradeArea>> _stations;
  Ref<UpgradePanel> _panel;
  bool _fingerDown = false;
  Vec2 _at{0, 0};
  float _waited = 0;
};
