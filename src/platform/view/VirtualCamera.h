// A shot the camera rig can show: where the camera stands and where it looks. With a
// follow target it stands at the target plus `followOffset` (world axes); with a look-at
// target it aims at that target plus `lookAtOffset`; without them it keeps its own
// Transform. Noise shakes the aim by `noiseAmplitudeGain` degrees at
// `noiseFrequencyGain`; it never moves the Transform. The brain (CameraBrain) computes
// the poses and shows the camera of highest priority.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/view/PoseWatch.h"

class VirtualCamera : public Component {
  NC_CLASS(VirtualCamera)
 public:
  struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
  };

  int32_t priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vec3 followOffset{0, 10, -10};
  Vec3 lookAtOffset{0, 0, 0};
  float fieldOfView = 60;
  float noiseAmplitudeGain = 0;
  float noiseFrequencyGain = 1;

  // Moves the Transform to the follow/look-at pose; returns the pose with noise.
  Pose UpdatePose(double time);
  uint64_t enableOrder() const { return _enableOrder; }
  // Every shown and enabled virtual camera, in the order they were enabled (into `out`,
  // which is cleared first: the rig reuses one list every frame).
  static void AllShown(std::vector<VirtualCamera*>& out);

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t _enableOrder = 0;
  // The pose before noise, kept with what it came from: while the targets, the camera's own
  // chain and the offsets are as they were, posing again would give the same.
  bool SameInputs(const Transform* f, const Transform* l) const;
  PoseWatch _followWatch;
  PoseWatch _lookAtWatch;
  PoseWatch _ownWatch;
  Vec3 _keptFollowOffset{0, 0, 0};
  Vec3 _keptLookAtOffset{0, 0, 0};
  Pose _keptPose;
  bool _kept = false;
};
