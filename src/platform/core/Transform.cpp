#include "platform/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

NC_REGISTER(Transform, Component) {
  b.Field("localPosition", &Transform::localPosition);
  b.Field("localRotation", &Transform::localRotation);
  b.Field("localScale", &Transform::localScale);
}

Vec3 Transform::position() const { return _parent ? _parent->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(const Vec3& world) {
  localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  if (!_parent) return localRotation;
  // Root first, as parent-rotation-times-own would, but without a call per level (labels,
  // agents and colliders ask this every frame).
  constexpr int kKept = 16;
  const Transform* chain[kKept];
  int n = 0;
  const Transform* t = this;
  for (; t && n < kKept; t = t->_parent) chain[n++] = t;
  Quat r = t ? t->rotation() : Quat(1, 0, 0, 0);  // deeper than kept: the rest the long way
  if (!t) r = chain[--n]->localRotation;
  while (n > 0) r = r * chain[--n]->localRotation;
  return r;
}

void Transform::SetRotation(const Quat& world) {
  localRotation = _parent ? glm::inverse(_parent->rotation()) * world : world;
}

Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vec3& d) { SetRotation(math::Euler(d)); }
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation); }
void Transform::SetLocalEulerAngles(const Vec3& d) { localRotation = math::Euler(d); }

Vec3 Transform::lossyScale() const { return _parent ? _parent->lossyScale() * localScale : localScale; }

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::LookAt(const Vec3& target) {
  Vec3 d = target - position();
  if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d));
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  Vec3 local = localPosition + localRotation * (localScale * p);
  return _parent ? _parent->TransformPoint(local) : local;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
  Vec3 v = glm::inverse(localRotation) * (inParent - localPosition);
  auto safe = [](float s) { return std::abs(s) < 1e-9f ? 1e-9f : s; };
  return Vec3(v.x / safe(localScale.x), v.y / safe(localScale.y), v.z / safe(localScale.z));
}

Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }

bool Transform::IsChildOf(const Transform& a) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == &a) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == _parent) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Scene& scene = gameObject().scene();
  GameObject& self = gameObject();
  ++scene._ancestryVersion;
  if (_parent) {
    // A child is listed once; searched from the end, taking a list apart last-first is
    // linear (the content loader moves 100,000 objects this way).
    _parent->gameObject().TouchSubtree();
    auto& ch = _parent->_children;
    auto it = std::find(ch.rbegin(), ch.rend(), this);
    if (it != ch.rend()) ch.erase(std::next(it).base());
  } else {
    scene.RemoveRoot(self);
  }
  _parent = parent;
  if (parent) {
    parent->_children.push_back(this);
  } else {
    scene.AddRoot(self);
  }
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    auto safe = [](float s) { return std::abs(s) < 1e-9f ? 1e-9f : s; };
    localScale = Vec3(ws.x / safe(ps.x), ws.y / safe(ps.y), ws.z / safe(ps.z));
  }
  scene.OnHierarchyChanged(self);
}

void Transform::ReserveChildren(size_t count) {
  if (_children.capacity() < count) _children.reserve(count);
}

size_t Transform::GetSiblingIndex() const {
  if (!_parent) return 0;
  auto& ch = _parent->_children;
  return size_t(std::find(ch.begin(), ch.end(), this) - ch.begin());
}

void Transform::SetSiblingIndex(size_t i) {
  if (!_parent) return;
  _parent->gameObject().TouchSubtree();
  auto& ch = _parent->_children;
  ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
  ch.insert(ch.begin() + std::min(i, ch.size()), this);
}
