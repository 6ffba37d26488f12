// Who holds an item now; recorded on the item by each holder as it takes the item over.
#pragma once
#include <cstdint>

#include "game/CollectableType.h"

struct EnumInfo;

inline constexpr int kCollectableTypeCount = 6;

enum class CollectableHolder : int32_t {
  None = 0,
  PlayerCarrier = 1,
  CollectingArea = 2,
  Waiter = 3,
  Drinking = 4,
  Bartender = 5,
  CollectPoint = 6,
  Transporter = 7,
};
const EnumInfo& DescribeEnum(CollectableHolder);
