/*
 * Pairs each mission type with its name and number, as the enum declares them.
 */
#include "game/MissionType.h"

#include "platform/core/FieldRegistry.h"

NC_ENUM_DEFINE(MissionType, {"Move", 0}, {"Sit", 1}, {"Demand", 2}, {"GoToBar", 3}, {"GoToTable", 4},
               {"GoToPoleDance", 5}, {"GoToDance", 6}, {"GoToGameRoom", 7}, {"Exit", 8}, {"BlackJack", 9},
               {"Foosball", 10})
