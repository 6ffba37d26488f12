/*
 * Computes a particle's seed and age on demand, keeping no state per particle.
 */
#include "app/Sparks.h"

#include <algorithm>
#include <cmath>

#include "platform/view/ParticleEffect.h"

Sparks::Phase Sparks::Of(const ParticleEffect& p, int i, int n) {
  float dur = std::max(0.05f, p.duration);
  uint32_t seed = Hash(uint32_t(i) * 7919u + p.playCount() * 104729u + p.handle().index * 31u);
  // Looping with dur 2 and n 4, particle 1 runs 0.5 s ahead.
  float t = p.loop ? std::fmod(p.time() + dur * float(i) / float(std::max(n, 1)), dur) : p.time();
  return Phase{seed, t, t / dur};
}
