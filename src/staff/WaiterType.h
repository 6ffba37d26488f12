// Which kind of waiter an upgrade drives: each kind has its own speed upgrade.
#pragma once
#include <cstdint>

struct EnumInfo;

enum class WaiterType : int32_t { Drink = 0, Chip = 1, Ticket = 2 };
const EnumInfo& DescribeEnum(WaiterType);
