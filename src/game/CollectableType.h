// Kinds of items that are carried, stacked and paid. Shared by every subsystem.
#pragma once
#include <cstdint>

struct EnumInfo;

enum class CollectableType : int32_t { Money = 0, Beer = 1, Cocktail = 2, Vine = 3, GameRoomTicket = 4, DanceTicket = 5 };
const EnumInfo& DescribeEnum(CollectableType);
