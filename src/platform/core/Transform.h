// Position, rotation and scale in a parent-child hierarchy. World values are derived on
// demand from the parent chain (hierarchies here are shallow).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Transform : public Component {
  NC_CLASS(Transform)
 public:
  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 eulerAngles() const;
  void SetEulerAngles(const Vec3& degrees);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  Vec3 lossyScale() const;

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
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

 private:
  friend class Scene;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
};
