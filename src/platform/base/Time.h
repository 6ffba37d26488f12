// Frame time. Scaled time stops at a time scale of 0; unscaled time goes on.
#pragma once
#include <cstdint>

class Time {
 public:
  float deltaTime = 0;           // min(real, maximumDeltaTime) * timeScale
  float unscaledDeltaTime = 0;   // min(real, maximumDeltaTime)
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  double time = 0;               // scaled seconds since start
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  uint64_t frameCount = 0;
  float timeScale = 1;
  int targetFrameRate = -1;      // set by the game; the front-end paces to it
  bool inFixedStep = false;

  // Starts a frame of `realSeconds`; returns how many fixed steps it holds.
  int BeginFrame(float realSeconds);

 private:
  double _accumulator = 0;
};
