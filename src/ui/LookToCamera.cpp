#include "ui/LookToCamera.h"

#include <cstring>

#include "platform/view/Camera.h"
#include "platform/core/Transform.h"

NC_REGISTER(LookToCamera, Component) {}

void LookToCamera::Start() { _camera = Camera::main(); }

void LookToCamera::Update() {
  Camera* c = _camera.Get();
  if (!c) return;
  const Vec3 seen = c->transform().forward();
  // Bit for bit: a signed zero can turn the facing another way.
  if (!_faced || std::memcmp(&seen, &_facedForward, sizeof seen) != 0) {
    _facing = math::LookRotation(seen, Vec3(0, 1, 0));  // the forward only: no roll from the camera
    std::memcpy(&_facedForward, &seen, sizeof seen);
    _faced = true;
  }
  transform().SetRotation(_facing);
}
