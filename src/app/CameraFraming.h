// Keeps the player and the next goal (the nearest open pay pad) on screen together: when
// the rig's shot would leave the goal out, the view leans a little towards it and eases
// back along its own direction just far enough to show both, up to a cap, and eases in
// again once it is no longer needed. Only the drawn view moves (the main camera's pose after the rig has set it this
// frame), so the game, the simulator and the rig's blends are untouched.
#pragma once
#include "platform/base/Math.h"

class Camera;
class Context;

class CameraFraming {
 public:
  // How far to pull the eye back along -forward so that every point lies inside the view
  // with `margin` (0..1 of the half-extents) to spare; 0 when they already do.
  static float PullBack(const Vec3& eye, const Vec3& forward, const Vec3& up, float fovDegrees, float aspect,
                        const Vec3* points, int count, float margin);

  // Moves the main camera's Transform for this frame's drawing; `dt` in unscaled seconds.
  void Apply(Context& ctx, Camera& camera, float aspect, float dt);

 private:
  float _pull = 0, _lean = 0;
  bool _have = false;
  Vec3 _lastBase{0}, _lastSet{0};
};
