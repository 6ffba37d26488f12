/*
 * Holds a pad's price list and checks it in content. Awake records the full price, then lets the
 * base class load the stored list.
 */
#include "building/BuildableAreaSave.h"

#include <set>
#include <string>

namespace {
std::string KindName(CollectableType t) {
  const char* n = DescribeEnum(t).NameOf(int32_t(t));
  return n ? n : std::to_string(int32_t(t));
}
}  // namespace

NC_REGISTER(BuildableAreaSave, Save::SaveData) {
  b.Field("requestedItems", &BuildableAreaSave::requestedItems);
  b.Validate([](const Component& c, const auto& error) {
    auto& s = static_cast<const BuildableAreaSave&>(c);
    std::set<CollectableType> seen;
    for (size_t i = 0; i < s.requestedItems.size(); ++i) {
      const auto& e = s.requestedItems[i];
      if (!seen.insert(e.collectableType).second)
        error("requestedItems/" + std::to_string(i),
              "the price names " + KindName(e.collectableType) +
                  " twice; the indicator shows one row per kind, so merge the two lines");
      if (e.needed < 0) error("requestedItems/" + std::to_string(i) + "/needed", "a price cannot be negative");
    }
  });
}

void BuildableAreaSave::Awake() {
  // Summed before the load: with 40 and 10 in content and 5 stored, FullPrice gives 50 while the
  // pad's RemainingPrice gives 5.
  _fullPrice = 0;
  for (const auto& e : requestedItems)
    if (e.needed > 0) _fullPrice += e.needed;
  SaveData::Awake();  // loads the stored list over the content's
}
