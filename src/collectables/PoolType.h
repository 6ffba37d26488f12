// How a pool was meant to be filled; both kinds pre-create poolSize objects and grow on demand.
#pragma once
#include <cstdint>

struct EnumInfo;

enum class PoolType : int32_t { Dynamic = 0, Static = 1 };
const EnumInfo& DescribeEnum(PoolType);
