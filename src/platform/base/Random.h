// The run's one seeded generator (xoshiro128** seeded through splitmix64). Our own
// algorithm, because standard distributions differ between libraries and runs must repeat.
#pragma once
#include <cstdint>

#include "platform/base/Math.h"

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  int Range(int minInclusive, int maxExclusive);      // [a, b); returns a when b <= a
  float Range(float minInclusive, float maxInclusive); // [a, b]
  float Value();                                       // [0, 1]
  Vec2 InsideUnitCircle();
  Vec3 OnUnitSphere();

 private:
  uint32_t _s[4];
};
