// Keeps a world-space label facing the screen plane (the camera's forward, not its position).
#pragma once
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Camera;

class LookToCamera : public Component {
  NC_CLASS(LookToCamera)
 public:
  void Start() override;
  void Update() override;

 private:
  Ref<Camera> _camera;
  // The camera seldom turns: its facing is worked out again only when its forward moves.
  Vec3 _facedForward{0, 0, 0};
  Quat _facing{1, 0, 0, 0};
  bool _faced = false;
};
