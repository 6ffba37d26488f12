#include "ui/LookToCamera.h"

#include <cstring>

#include "platform/view/Camera.h"
#include "platform/core/Transform.h"
#include "platform/view/SameBits.h"

NC_REGISTER(LookToCamera, Component) {}

void LookToCamera::Start() { _camera = Camera::main(); }

void LookToCamera::Update() {
  Camera* c = _camera.Get();
  if (!c) return;
  bool turned = false;
  const Transform& seenFrom = c->transform();
  if (!_faced || !_cameraWatch.Unchanged(&seenFrom)) {
    const Vec3 seen = seenFrom.forward();
    _cameraWatch.Keep(&seenFrom);
    // Bit for bit: a signed zero can turn the facing another way.
    if (!_faced || !SameBits(seen, _facedForward)) {
      _facing = math::LookRotation(seen, Vec3(0, 1, 0));  // the forward only: no roll from the camera
      std::memcpy(&_facedForward, &seen, sizeof seen);
      _faced = true;
      turned = true;
    }
  }
  Transform& t = transform();
  // The same facing under the same rotations above leaves the same local rotation.
  if (!turned && SameBits(t.localRotation, _written) && _carrierWatch.Unchanged(t.parent())) return;
  t.SetRotation(_facing);
  _written = t.localRotation;
  _carrierWatch.Keep(t.parent());
}
