// Seeded randomness and burst timing shared by the drawers of particle effects (sparks in
// the world, confetti on the screen) and of per-object variety (props), so the same seed
// always looks the same.
#pragma once
#include <cstdint>

class ParticleEffect;

namespace Sparks {

// A well-mixed 32-bit hash.
inline uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  return x ^ (x >> 16);
}

// The next uniform value in [0, 1] of a seed's sequence.
inline float Unit(uint32_t& seed) {
  seed = Hash(seed + 0x9e3779b9u);
  return float(seed & 0xffffff) / float(0xffffff);
}

// Particle `i` of `n` of an effect now: its seed (new with every burst), its seconds since
// it was thrown and its life (0 thrown, 1 gone). A looping effect keeps each on its own
// phase, so the stream never pulses.
struct Phase {
  uint32_t seed;
  float time, life;
};
Phase Of(const ParticleEffect& p, int i, int n);

}  // namespace Sparks
