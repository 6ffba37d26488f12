#include "ui/LookToCamera.h"

#include "platform/view/Camera.h"
#include "platform/core/Transform.h"

NC_REGISTER(LookToCamera, Component) {}

void LookToCamera::Start() { _camera = Camera::main(); }

void LookToCamera::Update() {
  Camera* c = _camera.Get();
  if (!c) return;
  const Vec3 seen = c->transform().forward();
  if (!_faced || seen.x != _facedForward.x || seen.y != _facedForward.y || seen.z != _facedForward.z) {
    _facing = math::LookRotation(seen, Vec3(0, 1, 0));  // the forward only: no roll from the camera
    _facedForward.x = seen.x;
    _facedForward.y = seen.y;
    _facedForward.z = seen.z;
    _faced = true;
  }
  transform().SetRotation(_facing);
}
