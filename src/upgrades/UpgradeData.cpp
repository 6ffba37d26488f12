/*
 * Describes the price asset to the serializer, reports price lists that are empty or hold a price
 * of 0 or less, and answers price lookups by type and level.
 */
#include "upgrades/UpgradeData.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

NC_RECORD_DEFINE(UpgradeInfo) {
  b.Field("name", &UpgradeInfo::name);
  b.Field("id", &UpgradeInfo::id);
  b.Field("icon", &UpgradeInfo::icon);
  b.Field("prices", &UpgradeInfo::prices);
}

NC_REGISTER(UpgradeData, Component) {
  b.Field("upgradeInfos", &UpgradeData::upgradeInfos);
  b.Validate([](const Component& c, const auto& error) {
    auto& d = static_cast<const UpgradeData&>(c);
    for (const auto& [type, info] : d.upgradeInfos) {
      std::string at = std::string("upgradeInfos/") + UpgradeTypeName(type);
      if (info.prices.empty()) error(at + "/prices", "an empty price list puts the upgrade at its maximum from the start");
      for (size_t i = 0; i < info.prices.size(); ++i)
        if (info.prices[i] <= 0)
          error(at + "/prices/" + std::to_string(i), "a price must be above 0, or the upgrade is free to buy without end");
    }
  });
}

// Levels count from 0 and index the list directly: with prices 100 and 250, level 0 gives 100,
// level 1 gives 250 and level 2 gives -1. The range check has to come before the cast to size_t,
// which would turn a negative level into a huge index.
int32_t UpgradeData::PriceAt(UpgradeType type, int32_t level) const {
  const UpgradeInfo* info = Find(type);
  if (!info || level < 0 || level >= info->MaxLevel()) return -1;
  return info->prices[size_t(level)];
}

const UpgradeData* UpgradeData::InScene(const Scene& scene) {
  Scene& s = const_cast<Scene&>(scene);
  return s.assetsRoot().gameObject().GetComponentInChildren<UpgradeData>(true);
}
