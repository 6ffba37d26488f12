// The camera rig's output, on the object of the scene camera. Every late update it poses
// the virtual cameras, picks the one of highest priority among those shown (a tie goes to
// the one enabled last), and shows it: a change of camera blends from what the output
// showed to the new camera over `defaultBlendTime` seconds of scaled time (0: a cut). A
// change during a blend blends on from the pose of that moment.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/view/VirtualCamera.h"

class Camera;

class CameraBrain : public Component {
  NC_CLASS(CameraBrain)
 public:
  enum class BlendCurve : int32_t { Linear, EaseInOut };

  float defaultBlendTime = 1;
  BlendCurve blendCurve = BlendCurve::EaseInOut;

  VirtualCamera* activeVirtualCamera() const { return _live.Get(); }
  Camera* outputCamera() const;
  bool isBlending() const { return _blendDuration > 0; }
  float blendProgress() const;  // 0..1 of the running blend; 1 when not blending
  const VirtualCamera::Pose& outputPose() const { return _output; }

  // Picks and poses now (LateUpdate does this every frame).
  void UpdateRig(float deltaTime);

  void LateUpdate() override;

 private:
  Ref<VirtualCamera> _live;
  Ref<VirtualCamera> _from;        // blending from a moving camera...
  VirtualCamera::Pose _fromPose;   // ...or from a frozen pose when _from is none
  float _blendTime = 0;
  float _blendDuration = 0;        // 0: not blending
  bool _hasOutput = false;
  VirtualCamera::Pose _output;
  std::vector<VirtualCamera*> _cams;        // this frame's cameras and poses, kept so that
  std::vector<VirtualCamera::Pose> _poses;  // a frame allocates nothing
};

const EnumInfo& DescribeEnum(CameraBrain::BlendCurve);
