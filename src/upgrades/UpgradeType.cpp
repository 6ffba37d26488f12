/*
 * Pairs each upgrade type with its name and number, and turns a type back into text for messages
 * and object names.
 */
#include "upgrades/UpgradeType.h"

#include <string>

#include "platform/core/FieldRegistry.h"

// A new type needs an entry here as well as in the enum, with the same number.
NC_ENUM_DEFINE(UpgradeType, {"BarAreaCapacity", 0}, {"BarAreaLevel", 1}, {"VineAreaCapacity", 2}, {"VineAreaLevel", 3},
               {"CocktailAreaCapacity", 4}, {"CocktailAreaLevel", 5}, {"PoleDancerLevel", 6}, {"PoleDanceCapacity", 7},
               {"DrinkWaiterSpeed", 8}, {"ChipWaiterSpeed", 9}, {"TicketWaiterSpeed", 10}, {"ArcadeCapacity", 11},
               {"ArcadeLevel", 12}, {"BlackjackLevel", 13}, {"BlackjackCapacity", 14}, {"FoosballLevel", 15},
               {"FoosballCapacity", 16}, {"DanceAreaLevel", 17}, {"DanceAreaCapacity", 18}, {"PlayerCapacity", 19},
               {"PlayerSpeed", 20}, {"GameTicketCapacity", 21}, {"GameTicketLevel", 22}, {"DanceTicketCapacity", 23},
               {"DanceTicketLevel", 24})

const char* UpgradeTypeName(UpgradeType type) {
  if (const char* n = DescribeEnum(type).NameOf(int32_t(type))) return n;
  // One buffer per thread holds the fallback text, so the returned pointer is good only until that
  // thread asks for another unnamed value.
  thread_local std::string number;
  number = std::to_string(int32_t(type));
  return number.c_str();
}
