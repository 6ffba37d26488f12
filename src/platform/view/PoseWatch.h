// The local poses along a Transform and its parents, kept so that a later frame can tell,
// by comparing, whether the world pose derived from them may have moved. Bit for bit, so
// that an unchanged answer is exactly what working the pose out again would give. Labels
// and cameras that face or follow something check this instead of redoing the sums each
// frame. A chain deeper than kept never counts as unchanged.
#pragma once
#include <cstdint>

#include "platform/base/Math.h"

class Transform;

class PoseWatch {
 public:
  enum class Parts : uint8_t { Rotation, Full };  // rotations only (world rotation), or the whole pose

  explicit PoseWatch(Parts parts = Parts::Full) : _parts(parts) {}

  // True when `first` and each Transform above it are the ones kept, with the same parts.
  bool Unchanged(const Transform* first) const;
  void Keep(const Transform* first);
  void Forget() { _length = -1; }

 private:
  static constexpr int kKept = 4;  // a label on a customer or a pad, a camera on its rig: two or three
  int _length = -1;  // -1: nothing kept, or deeper than kept
  Parts _parts;
  struct Level {
    const Transform* transform = nullptr;  // compared by address, never followed
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0, 0, 0};
    Vec3 scale{1, 1, 1};
  };
  Level _levels[kKept];
};
