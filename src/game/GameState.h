// The states of a run, in the order the game normally passes through them.
#pragma once
#include <cstdint>

struct EnumInfo;

enum class GameState : int32_t { None = 0, Loading = 1, Menu = 2, Gameplay = 3, FinishSuccess = 4, FinishFail = 5 };
const EnumInfo& DescribeEnum(GameState);
const char* GameStateName(GameState state);
