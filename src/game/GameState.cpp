/*
 * Ties each game state to its name and number, and gives "?" when a state has no name.
 */
#include "game/GameState.h"

#include "platform/core/FieldRegistry.h"

NC_ENUM_DEFINE(GameState, {"None", 0}, {"Loading", 1}, {"Menu", 2}, {"Gameplay", 3}, {"FinishSuccess", 4},
               {"FinishFail", 5})

const char* GameStateName(GameState state) {
  const char* n = DescribeEnum(GameState{}).NameOf(int32_t(state));
  return n ? n : "?";
}
