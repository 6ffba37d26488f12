// Position, rotation and scale in a parent-child hierarchy. World position, rotation and
// scale are cached per Transform and redone only after the Transform or one of its parents
// changed, with the same arithmetic as computing them afresh, so a cached pose has every bit
// of a fresh one. A change costs a flag on the Transform and on those under it not flagged
// yet (the local values are TransformValues, which say when they are assigned), and a word
// to the watched Transforms under it if there are any; a read of a pose up to date checks
// that one flag, and a read of one out of date redoes only the flagged levels above it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TransformValue.h"
#include "platform/base/Math.h"

class TransformWatcher;

class Transform : public Component {
  NC_CLASS(Transform)

 private:
  // Beside the local values, so a write touches no further memory (the UI rewrites
  // thousands a frame); the parent and pose versions follow, for the same reason on reads.
  // Set by every change of the local values or the parent: what is then out of date (the
  // world pose, the local inverse), each cleared when redone. A pose out of date is so for
  // everything under it too: a change marks the children down to the first already marked,
  // so a read of a pose up to date looks at this flag alone.
  enum Stale : uint8_t { kPoseStale = 1, kInverseStale = 2, kAllStale = 3 };
  mutable uint8_t _stale = kAllStale;
  uint32_t _watchedBelow = 0;  // watches on this Transform and everything under it
  uint32_t _mark = 0;          // set by a change of place (TransformMarks); 0: none

 public:
  TransformValue<Vec3, 0> localPosition{Vec3(0, 0, 0)};
  TransformValue<Quat, 1> localRotation{Quat(1, 0, 0, 0)};
  TransformValue<Vec3, 2> localScale{Vec3(1, 1, 1)};

 private:
  Transform* _parent = nullptr;
  mutable uint64_t _poseVersion = 0;

 public:
  Vec3 position() const { return Pose()._worldPosition; }
  void SetPosition(const Vec3& world);
  Quat rotation() const { return Pose()._worldRotation; }
  void SetRotation(const Quat& world);
  Vec3 eulerAngles() const;
  void SetEulerAngles(const Vec3& degrees);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  Vec3 lossyScale() const { return Pose()._worldScale; }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void LookAt(const Vec3& worldTarget);

  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;

  Transform* parent() const { return _parent; }
  // keepWorld: the object keeps its world pose; otherwise its local values are kept.
  void SetParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return _children; }
  size_t childCount() const { return _children.size(); }
  Transform* GetChild(size_t i) const { return i < _children.size() ? _children[i] : nullptr; }
  // Room for `count` children in all, made now: a holder that fills during play (a stack, a
  // pad taking payment) takes its room when it is made, so adding a child then allocates
  // nothing. The room stays when children leave.
  void ReserveChildren(size_t count);
  void SetSiblingIndex(size_t i);
  size_t GetSiblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too

  // The local values or the parent changed: the world pose of this Transform and its children
  // is redone when next read. Assigning a local value or a parent does this; call it after
  // writing a local value some other way (one axis, a raw pointer).
  void Moved() {
    _stale |= kInverseStale;
    if (!(_stale & kPoseStale)) StalePose();
    if (_watchedBelow | _mark) Heard(true);
  }
  // Moves on every time the world pose is redone (never while it stands), so a cache of
  // something made from the pose (a collider's world shape) holds while this does not move.
  // Versions are never handed out twice, by any Transform: a version kept together with the
  // Transform's address still tells when another Transform came to live at that address.
  uint64_t poseVersion() const { return Pose()._poseVersion; }
  // The same for the world rotation alone, moving only when its bits change: a label facing
  // the camera, or a direction made from the rotation, holds while this does not move.
  uint64_t rotationVersion() const { return Pose()._rotationVersion; }
  // The inverse of the world rotation, kept while the rotation stands: bit for bit
  // glm::inverse(rotation()).
  const Quat& inverseRotation() const;
  // A change of this Transform's place (its local position, its parent, a write through the
  // registry) sets `mark` (TransformMarks); turning and scaling do not. 0: no mark. For the
  // UI, whose canvases are told what moved this way.
  void SetChangeMark(uint32_t mark) { _mark = mark; }
  uint32_t changeMark() const { return _mark; }
  // A watcher (the physics world) hears of every move of this Transform or a parent, given
  // back the tag it watched with, until each Watch is matched by an Unwatch. One watcher per
  // Transform; a second Watch only replaces the tag (a second collider on the object).
  void Watch(TransformWatcher& watcher, int tag);
  void Unwatch(int tagNow);
  int watchTag() const { return _watchTag; }
  // Whether the world pose, brought up to date from the cache, equals one computed afresh
  // from the local values now. For checks: a local value written unheard makes it false.
  bool CachedPoseHolds() const;

 private:
  friend class Scene;
  // The cached world pose, brought up to date first.
  const Transform& Pose() const {
    if (_stale & kPoseStale) UpdatePose();
#ifndef NDEBUG
    Check();
#endif
    return *this;
  }
  void UpdatePose() const;
  void Recompute() const;
  void StalePose();  // marks this pose and those under it out of date (see _stale)
  void StaleAll() const;  // the same for every pose under it, marked or not
  void Check() const;
  // A local value of this slot (0 position, 1 rotation, 2 scale) changed.
  void ChangedLocal(int slot) {
    _stale |= kInverseStale;
    if (!(_stale & kPoseStale)) StalePose();
    if (_watchedBelow | (slot == 0 ? _mark : 0)) Heard(slot == 0);
  }
  friend struct transform_value::TellTransform;
  void Heard(bool placed);  // tells the watchers, and sets the mark when the place changed
  void TellWatchers();
  // The local rotation and scale undone, as InverseTransformPoint divides them out: kept
  // while they stand.
  struct LocalInverse {
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};  // the scale with its zeros made tiny, to divide by
    // The local values are exactly the identity's (+0 position, rotation (1, +0, +0, +0),
    // scale 1): a finite point then comes through TransformPoint's sums as itself plus +0.
    bool identity = false;
  };
  const LocalInverse& Inverse() const;
  void CountWatches(int delta);  // on this Transform's parents
  std::vector<Transform*> _children;
  mutable Vec3 _worldPosition{0, 0, 0};
  mutable Quat _worldRotation{1, 0, 0, 0};
  mutable Vec3 _worldScale{1, 1, 1};
  mutable uint64_t _rotationVersion = 0;
  mutable LocalInverse _inverse;
  mutable Quat _inverseRotation{1, 0, 0, 0};
  mutable uint64_t _inverseRotationOf = 0;  // the rotation version it was made from
  TransformWatcher* _watcher = nullptr;
  int _watchTag = -1;
  uint32_t _watches = 0;  // on this Transform
};

namespace transform_value {
template <int Slot>
inline void TellTransform::Changed(void* value) {
  // The value is a member at a fixed place in its Transform: step back to the Transform.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr size_t kOffsets[3] = {offsetof(Transform, localPosition), offsetof(Transform, localRotation),
                                  offsetof(Transform, localScale)};
#pragma GCC diagnostic pop
  reinterpret_cast<Transform*>(static_cast<char*>(value) - kOffsets[Slot])->ChangedLocal(Slot);
}
}  // namespace transform_value

// Content and saves reach the local values as the plain types they hold.
template <int Slot>
struct TypeOfImpl<TransformValue<Vec3, Slot>> : TypeOfImpl<Vec3> {};
template <>
struct TypeOfImpl<TransformValue<Quat, 1>> : TypeOfImpl<Quat> {};
