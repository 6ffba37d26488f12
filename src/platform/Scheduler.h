// Delayed calls, repeating calls, timed routines and tweens, advanced once a frame.
#pragma once

class Scheduler {
 public:
  void Advance(float deltaTime, float unscaledDeltaTime);  // frame step 5
  void RunEndOfFrame();                                     // frame step 8, before destroys
};
