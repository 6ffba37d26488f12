// Position, rotation and scale in a parent-child hierarchy. World position, rotation and
// scale are cached per Transform and redone only after the Transform or one of its parents
// changed, with the same arithmetic as computing them afresh, so a cached pose has every bit
// of a fresh one. A change costs one flag (the local values are TransformValues, which say
// when they are assigned), and a word to the watched Transforms under it if there are any; a
// read checks the parent chain's pose versions, a few loads per level, and redoes only the
// levels whose own values or parent pose moved.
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
  // Set by every change of the local values or the parent; cleared when the pose is redone.
  mutable bool _moved = true;
  uint32_t _watchedBelow = 0;  // watches on this Transform and everything under it

 public:
  TransformValue<Vec3, 0> localPosition{Vec3(0, 0, 0)};
  TransformValue<Quat, 1> localRotation{Quat(1, 0, 0, 0)};
  TransformValue<Vec3, 2> localScale{Vec3(1, 1, 1)};

 private:
  Transform* _parent = nullptr;
  mutable uint64_t _poseVersion = 0;
  mutable uint64_t _parentPoseVersion = 0;  // the parent's, when this pose was made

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
    _moved = true;
    if (_watchedBelow) TellWatchers();
  }
  // Moves on every time the world pose is redone (never while it stands), so a cache of
  // something made from the pose (a collider's world shape) holds while this does not move.
  uint64_t poseVersion() const { return Pose()._poseVersion; }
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
    UpdatePose();
#ifndef NDEBUG
    Check();
#endif
    return *this;
  }
  void UpdatePose() const;
  void Recompute() const;
  void Check() const;
  void TellWatchers();
  void CountWatches(int delta);  // on this Transform's parents
  std::vector<Transform*> _children;
  mutable Vec3 _worldPosition{0, 0, 0};
  mutable Quat _worldRotation{1, 0, 0, 0};
  mutable Vec3 _worldScale{1, 1, 1};
  TransformWatcher* _watcher = nullptr;
  int _watchTag = -1;
  uint32_t _watches = 0;  // on this Transform
};

namespace transform_value {
inline void Changed(void* value, int slot) {
  // The value is a member at a fixed place in its Transform: step back to the Transform.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr size_t kOffsets[3] = {offsetof(Transform, localPosition), offsetof(Transform, localRotation),
                                  offsetof(Transform, localScale)};
#pragma GCC diagnostic pop
  reinterpret_cast<Transform*>(static_cast<char*>(value) - kOffsets[slot])->Moved();
}
}  // namespace transform_value

// Content and saves reach the local values as the plain types they hold.
template <int Slot>
struct TypeOfImpl<TransformValue<Vec3, Slot>> : TypeOfImpl<Vec3> {};
template <>
struct TypeOfImpl<TransformValue<Quat, 1>> : TypeOfImpl<Quat> {};
