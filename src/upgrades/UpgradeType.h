// The kinds of upgrade. "Capacity" kinds add room (seats, stack size, carry size), "level"
// kinds raise an area's level or speed. The numbers are saved and written in content, so
// they never change.
#pragma once
#include <cstdint>

struct EnumInfo;

enum class UpgradeType : int32_t {
  BarAreaCapacity = 0,
  BarAreaLevel = 1,
  VineAreaCapacity = 2,
  VineAreaLevel = 3,
  CocktailAreaCapacity = 4,
  CocktailAreaLevel = 5,
  PoleDancerLevel = 6,
  PoleDanceCapacity = 7,
  DrinkWaiterSpeed = 8,
  ChipWaiterSpeed = 9,
  TicketWaiterSpeed = 10,
  ArcadeCapacity = 11,
  ArcadeLevel = 12,
  BlackjackLevel = 13,
  BlackjackCapacity = 14,
  FoosballLevel = 15,
  FoosballCapacity = 16,
  DanceAreaLevel = 17,
  DanceAreaCapacity = 18,
  PlayerCapacity = 19,
  PlayerSpeed = 20,
  GameTicketCapacity = 21,
  GameTicketLevel = 22,
  DanceTicketCapacity = 23,
  DanceTicketLevel = 24,
};
inline constexpr int kUpgradeTypeCount = 25;
const EnumInfo& DescribeEnum(UpgradeType);

// "ArcadeCapacity"; the decimal number for a value without a name.
const char* UpgradeTypeName(UpgradeType type);
