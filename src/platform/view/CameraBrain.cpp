/*
 * Turns the shown virtual cameras into one output pose per late update and writes it to this
 * object's Transform and Camera. UpdateRig poses the cameras, picks a winner, starts a blend or
 * cuts when the winner differs from _live, then advances the blend and stores the result in
 * _output. The next change of camera blends from that stored pose, so the change is handled before
 * _output is overwritten.
 */
#include "platform/view/CameraBrain.h"

#include <vector>

#include "platform/view/Camera.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Time.h"

NC_ENUM_DEFINE(CameraBrain::BlendCurve, {"Linear", 0}, {"EaseInOut", 1})

NC_REGISTER(CameraBrain, Component) {
  b.Field("defaultBlendTime", &CameraBrain::defaultBlendTime);
  b.Field("blendCurve", &CameraBrain::blendCurve);
}

namespace {
VirtualCamera::Pose Blend(const VirtualCamera::Pose& a, const VirtualCamera::Pose& b, float t) {
  VirtualCamera::Pose p;
  p.position = a.position + (b.position - a.position) * t;
  p.rotation = glm::slerp(a.rotation, b.rotation, t);
  p.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t;
  return p;
}
}  // namespace

Camera* CameraBrain::outputCamera() const { return GetComponent<Camera>(); }

float CameraBrain::blendProgress() const {
  return _blendDuration > 0 ? math::Clamp01(_blendTime / _blendDuration) : 1.f;
}

void CameraBrain::LateUpdate() { UpdateRig(Ctx().time().deltaTime); }

void CameraBrain::UpdateRig(float dt) {
  const double now = Ctx().time().time;
  std::vector<VirtualCamera*>& cams = _cams;
  std::vector<VirtualCamera::Pose>& poses = _poses;
  VirtualCamera::AllShown(cams);
  poses.clear();
  VirtualCamera* best = nullptr;
  size_t bestIndex = 0;
  // Every shown camera is posed, not just the winner, so a blend's source keeps moving. poses[i]
  // belongs to cams[i]. With equal priorities of 10 and enable orders 3 and 5, the second wins.
  for (size_t i = 0; i < cams.size(); ++i) {
    poses.push_back(cams[i]->UpdatePose(now));
    VirtualCamera* c = cams[i];
    if (!best || c->priority > best->priority || (c->priority == best->priority && c->enableOrder() > best->enableOrder())) {
      best = c;
      bestIndex = i;
    }
  }
  auto poseOf = [&](VirtualCamera* c, const VirtualCamera::Pose& fallback) {
    for (size_t i = 0; i < cams.size(); ++i)
      if (cams[i] == c) return poses[i];
    return fallback;
  };

  if (best != _live.Get()) {
    // The first picture cuts, as there is no output yet to blend from. After a spell with no
    // camera, _live is none, so the next one blends from the frozen last output.
    if (_hasOutput && best && defaultBlendTime > 0) {
      // From a blend in progress: blend on from where the output is now.
      _from = isBlending() ? Ref<VirtualCamera>() : _live;
      _fromPose = _output;
      _blendTime = 0;
      _blendDuration = defaultBlendTime;
    } else {
      _from.Reset();
      _blendDuration = 0;
    }
    _live = Ref<VirtualCamera>(best);
  }
  if (!best) return;  // nothing to show: keep the last picture

  VirtualCamera::Pose out = poses[bestIndex];
  if (isBlending()) {
    // Time is added in the frame the blend starts too: a 1 second blend with dt 0.1 first shows t
    // 0.1.
    _blendTime += dt;
    // Frame times summed in floats fall a hair short (60 x 1/60 < 1): finish within a
    // whisker rather than a frame late.
    const bool done = _blendTime >= _blendDuration * (1 - 1e-5f);
    float t = done ? 1.f : blendProgress();
    // Flat at both ends: t 0.25 becomes 0.0625 * 2.5 = 0.156, and 0.5 stays 0.5.
    if (blendCurve == BlendCurve::EaseInOut) t = t * t * (3 - 2 * t);
    if (_from) _fromPose = poseOf(_from.Get(), _fromPose);  // a vanished source freezes
    out = Blend(_fromPose, out, t);
    if (done) {
      _blendDuration = 0;
      _from.Reset();
    }
  }
  _output = out;
  _hasOutput = true;
  transform().SetPosition(out.position);
  transform().SetRotation(out.rotation);
  if (Camera* cam = outputCamera()) cam->fieldOfView = out.fieldOfView;
}
