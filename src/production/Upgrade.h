// One entry of an Upgrader's list (a data asset): which player upgrade it sells and the
// pictures shown for it. The three costs are informational; the pay zone sets the price.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

class Upgrade : public Component {
  NC_CLASS(Upgrade)
 public:
  static constexpr const char* kBag = "bag1";
  static constexpr const char* kMount = "mount1";

  std::string ID;
  int32_t goldCost = 0;
  int32_t woodCost = 0;
  int32_t ironCost = 0;
  std::string costImage;     // sprite ids
  std::string upgradeImage;

  bool IsKnown() const { return ID == kBag || ID == kMount; }
};
