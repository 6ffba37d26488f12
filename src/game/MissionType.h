// What a customer's mission asks it to do. Declared here because the tuning asset weighs
// mission bundles by it; the customers' mission record uses it as its nested type.
#pragma once
#include <cstdint>

struct EnumInfo;

enum class MissionType : int32_t {
  Move = 0,
  Sit = 1,
  Demand = 2,
  GoToBar = 3,
  GoToTable = 4,
  GoToPoleDance = 5,
  GoToDance = 6,
  GoToGameRoom = 7,
  Exit = 8,
  BlackJack = 9,
  Foosball = 10,
};
const EnumInfo& DescribeEnum(MissionType);
