#include "platform/base/Time.h"

#include <algorithm>

int Time::BeginFrame(float real) {
  real = std::max(real, 0.f);
  float clamped = std::min(real, maximumDeltaTime);
  unscaledDeltaTime = clamped;
  deltaTime = clamped * timeScale;
  realtimeSinceStartup += real;
  unscaledTime += clamped;
  time += deltaTime;
  ++frameCount;
  _accumulator += deltaTime;
  int steps = 0;
  // A small epsilon keeps 3 frames of 1/150 s from missing the step they add up to.
  while (_accumulator + 1e-7 >= fixedDeltaTime) {
    _accumulator -= fixedDeltaTime;
    ++steps;
  }
  if (_accumulator < 0) _accumulator = 0;
  return steps;
}
