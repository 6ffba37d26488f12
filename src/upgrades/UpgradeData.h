// The price asset: for every upgrade type its row label, pairing id, icon and price list.
// prices[L] is the price of going from level L to L + 1; a type whose level has reached
// the length of its list is at its maximum. Read-only at run time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SerializedDictionary.h"
#include "upgrades/UpgradeType.h"

class Scene;

struct UpgradeInfo {
  std::string name;             // the row's label
  int32_t id = 0;               // two types with the same id share one row
  std::string icon;             // sprite id
  std::vector<int32_t> prices;
  static const RecordInfo& StaticRecord();

  int32_t MaxLevel() const { return int32_t(prices.size()); }
};

class UpgradeDict : public SerializedDictionary<UpgradeType, UpgradeInfo> {};

class UpgradeData : public Component {
  NC_CLASS(UpgradeData)
 public:
  UpgradeDict upgradeInfos;

  const UpgradeInfo* Find(UpgradeType type) const { return upgradeInfos.Find(type); }
  // The price of the next level after `level`, or -1 at the maximum or for an unknown type.
  int32_t PriceAt(UpgradeType type, int32_t level) const;

  // The content's price asset (for checks that run before anything refers to it).
  static const UpgradeData* InScene(const Scene& scene);
};
