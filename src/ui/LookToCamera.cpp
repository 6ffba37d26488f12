#include "ui/LookToCamera.h"

#include "platform/view/Camera.h"
#include "platform/core/Transform.h"

NC_REGISTER(LookToCamera, Component) {}

void LookToCamera::Start() { _camera = Camera::main(); }

void LookToCamera::Update() {
  if (Camera* c = _camera.Get()) transform().SetRotation(math::LookRotation(c->transform().forward(), Vec3(0, 1, 0)));  // the forward only: no roll from the camera
}
