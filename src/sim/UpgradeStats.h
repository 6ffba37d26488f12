// What a simulator run saw of upgrades, for the report and the multi-run summary.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SimUpgradeBought {
  std::string_view type;  // its UpgradeType name (a static string: a purchase allocates nothing)
  int level = 0;     // the level it raised the type to
  double gameSeconds = 0;
  int price = 0;
};

struct SimUpgradeStats {
  std::vector<SimUpgradeBought> bought;
  int64_t spent = 0;       // money the panel spent, as the money counter heard it
  int64_t startLevels = 0;  // sum of every saved level once the saved areas are back
  int64_t endLevels = 0;
};
