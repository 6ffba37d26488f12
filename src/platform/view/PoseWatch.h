// What a Transform's world pose was made from, kept so that a later frame can tell whether
// it may have moved: the Transform and its pose version (or, for rotations only, its
// rotation version). The versions move whenever the Transform or any parent changed (the
// rotation's only when its bits changed), and are never handed out twice, so an unchanged
// answer is exactly what working the pose out again would give. Labels and cameras that
// face or follow something check this instead of redoing the sums each frame.
#pragma once
#include <cstdint>

class Transform;

class PoseWatch {
 public:
  enum class Parts : uint8_t { Rotation, Full };  // rotations only (world rotation), or the whole pose

  explicit PoseWatch(Parts parts = Parts::Full) : _parts(parts) {}

  // True when `first` is the Transform kept and its pose (or rotation) has not moved since.
  bool Unchanged(const Transform* first) const;
  void Keep(const Transform* first);
  void Forget() { _kept = false; }

 private:
  uint64_t VersionOf(const Transform& t) const;
  const Transform* _transform = nullptr;  // compared by address, never followed
  uint64_t _version = 0;
  bool _kept = false;
  Parts _parts;
};
