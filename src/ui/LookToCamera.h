// Keeps a world-space label facing the screen plane (the camera's forward, not its position).
#pragma once
#include "platform/core/Component.h"

class Camera;

class LookToCamera : public Component {
  NC_CLASS(LookToCamera)
 public:
  void Start() override;
  void Update() override;

 private:
  Ref<Camera> _camera;
};
