/*
 * Poses a virtual camera from its targets and keeps the list of enabled ones that the rig reads.
 * UpdatePose moves the Transform only when SameInputs finds a change, and otherwise reuses the
 * kept pose; field of view and noise are applied afresh on each call. OnEnable and OnDisable
 * maintain the per-context list that AllShown filters.
 */
#include "platform/view/VirtualCamera.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/view/SameBits.h"

NC_REGISTER(VirtualCamera, Component) {
  b.Field("priority", &VirtualCamera::priority);
  b.Field("follow", &VirtualCamera::follow);
  b.Field("lookAt", &VirtualCamera::lookAt);
  b.Field("followOffset", &VirtualCamera::followOffset);
  b.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
  b.Field("fieldOfView", &VirtualCamera::fieldOfView);
  b.Field("noiseAmplitudeGain", &VirtualCamera::noiseAmplitudeGain);
  b.Field("noiseFrequencyGain", &VirtualCamera::noiseFrequencyGain);
}

bool VirtualCamera::SameInputs(const Transform* f, const Transform* l) const {
  return _kept && SameBits(followOffset, _keptFollowOffset) &&
         SameBits(lookAtOffset, _keptLookAtOffset) && _ownWatch.Unchanged(&transform()) &&
         _followWatch.Unchanged(f) && _lookAtWatch.Unchanged(l);
}

VirtualCamera::Pose VirtualCamera::UpdatePose(double time) {
  Transform& t = transform();
  Transform* f = follow.Get();
  Transform* l = lookAt.Get();
  if (!SameInputs(f, l)) {
    if (f) t.SetPosition(f->position() + followOffset);
    if (l) {
      Vec3 d = l->position() + lookAtOffset - t.position();
      // A target almost at the camera gives no usable direction, so the rotation stays as it was.
      if (glm::length(d) > 1e-5f) t.SetRotation(math::LookRotation(d));
    }
    _keptPose = Pose{t.position(), t.rotation(), 0};
    _followWatch.Keep(f);
    _lookAtWatch.Keep(l);
    // Kept after the moves above, so that the camera's own repositioning does not count as a
    // change next time.
    _ownWatch.Keep(&t);
    _keptFollowOffset = followOffset;
    _keptLookAtOffset = lookAtOffset;
    _kept = true;
  }
  Pose p{_keptPose.position, _keptPose.rotation, fieldOfView};
  if (noiseAmplitudeGain != 0) {
    // Sums of sines at unrelated rates: smooth, never repeating soon, and the same on
    // every run.
    float w = float(time) * noiseFrequencyGain * 6.2831853f;
    float a = noiseAmplitudeGain;
    // The weights bound the shake: a gain of 2 keeps x and y within 2 degrees and z within 1.
    Vec3 shake(a * (0.6f * std::sin(w * 1.7f) + 0.4f * std::sin(w * 3.1f + 1.3f)),
               a * (0.6f * std::sin(w * 1.3f + 0.7f) + 0.4f * std::sin(w * 2.9f + 2.1f)),
               a * 0.5f * std::sin(w * 2.3f + 0.4f));
    // Applied to the returned copy, in the camera's own axes, so shakes never build up in the kept
    // pose.
    p.rotation = p.rotation * math::Euler(shake);
  }
  return p;
}

namespace {
struct VirtualCameraList {
  std::vector<Ref<VirtualCamera>> cameras;
  uint64_t nextOrder = 1;
};
}  // namespace

void VirtualCamera::AllShown(std::vector<VirtualCamera*>& out) {
  out.clear();
  for (auto& r : Ctx().Statics<VirtualCameraList>().cameras)
    if (VirtualCamera* c = r.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
}

void VirtualCamera::OnEnable() {
  auto& list = Ctx().Statics<VirtualCameraList>();
  // Enabling again gives a new, higher number, which is how the latest camera wins a tie of
  // priority.
  _enableOrder = list.nextOrder++;
  list.cameras.push_back(Ref<VirtualCamera>(*this));
}

void VirtualCamera::OnDisable() {
  // Also sweeps out references whose camera no longer exists.
  std::erase_if(Ctx().Statics<VirtualCameraList>().cameras, [&](const Ref<VirtualCamera>& r) { return r.handle() == handle() || !r; });
}
