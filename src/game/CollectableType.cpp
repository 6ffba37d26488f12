/*
 * Ties each item kind's name to its number for DescribeEnum lookups.
 */
#include "game/CollectableType.h"

#include "platform/core/FieldRegistry.h"

NC_ENUM_DEFINE(CollectableType, {"Money", 0}, {"Beer", 1}, {"Cocktail", 2}, {"Vine", 3}, {"GameRoomTicket", 4},
               {"DanceTicket", 5})
