#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/TransformMarks.h"
#include "platform/core/TransformWatcher.h"
#include "platform/base/Log.h"

// Through the registry (content, Instantiate's copies, the simulator's --set) a value is
// written in place, past its own notice: handing one out counts as a move.
template <class V>
static void Tracked(FieldInfo& f, V Transform::*member) {
  f.access = [member](void* o) -> void* {
    Transform& t = *static_cast<Transform*>(static_cast<Component*>(o));
    t.Moved();
    return &(t.*member);
  };
}

NC_REGISTER(Transform, Component) {
  Tracked(b.Field("localPosition", &Transform::localPosition), &Transform::localPosition);
  Tracked(b.Field("localRotation", &Transform::localRotation), &Transform::localRotation);
  Tracked(b.Field("localScale", &Transform::localScale), &Transform::localScale);
}


namespace {
// The world pose from the local values alone, as it was computed before poses were cached:
// the cache must match it bit for bit.
struct FreshPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

Quat FreshRotation(const Transform& t) {
  // Root first, left to right, as parent-rotation-times-own does.
  constexpr int kKept = 16;
  const Transform* chain[kKept];
  int n = 0;
  const Transform* p = &t;
  for (; p && n < kKept; p = p->parent()) chain[n++] = p;
  Quat r = p ? FreshRotation(*p) : Quat(1, 0, 0, 0);  // deeper than kept: the rest the long way
  if (!p) r = chain[--n]->localRotation;
  while (n > 0) r = r * chain[--n]->localRotation;
  return r;
}

Vec3 FreshScale(const Transform& t) { return t.parent() ? FreshScale(*t.parent()) * t.localScale : Vec3(t.localScale); }

FreshPose Fresh(const Transform& t) {
  return {t.parent() ? t.parent()->TransformPoint(t.localPosition) : Vec3(t.localPosition), FreshRotation(t),
          FreshScale(t)};
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameBits(const FreshPose& f, const Vec3& p, const Quat& r, const Vec3& s) {
  return std::memcmp(&f.position, &p, sizeof p) == 0 && std::memcmp(&f.rotation, &r, sizeof r) == 0 &&
         std::memcmp(&f.scale, &s, sizeof s) == 0;
}
}  // namespace

namespace {
// Every pose and rotation version of every Transform comes from here, so none is handed out
// twice (see poseVersion). One game runs on one thread.
uint64_t gVersions = 0;
}  // namespace

void Transform::UpdatePose() const {
  if (!(_stale & kPoseStale)) return;
  if (_parent) _parent->UpdatePose();
  Recompute();
}

void Transform::StalePose() {
  _stale |= kPoseStale;
  // A child already marked has everything under it marked.
  for (Transform* c : _children)
    if (!(c->_stale & kPoseStale)) c->StalePose();
}

void Transform::StaleAll() const {
  _stale = kAllStale;
  for (const Transform* c : _children) c->StaleAll();
}

void Transform::Recompute() const {
  Quat rotation;
  if (_parent) {
    const Transform& p = *_parent;
    _worldPosition = p.TransformPoint(localPosition);
    rotation = p._worldRotation * localRotation;
    _worldScale = p._worldScale * localScale;
  } else {
    _worldPosition = localPosition;
    rotation = localRotation;
    _worldScale = localScale;
  }
  if (_rotationVersion == 0 || std::memcmp(&rotation, &_worldRotation, sizeof rotation) != 0) _rotationVersion = ++gVersions;
  _worldRotation = rotation;
  _poseVersion = ++gVersions;
  _stale &= uint8_t(~kPoseStale);
}

const Transform::LocalInverse& Transform::Inverse() const {
  auto fresh = [this] {
    auto safe = [](float s) { return std::abs(s) < 1e-9f ? 1e-9f : s; };
    const bool identity = SameBits(Vec3(localPosition), Vec3(0, 0, 0)) && SameBits(Quat(localRotation), Quat(1, 0, 0, 0)) &&
                          SameBits(Vec3(localScale), Vec3(1, 1, 1));
    return LocalInverse{glm::inverse(localRotation), Vec3(safe(localScale.x), safe(localScale.y), safe(localScale.z)),
                        identity};
  };
  if (_stale & kInverseStale) {
    _inverse = fresh();
    _stale &= uint8_t(~kInverseStale);
  }
#ifndef NDEBUG
  const LocalInverse now = fresh();
  if (!SameBits(now.rotation, _inverse.rotation) || !SameBits(now.scale, _inverse.scale) || now.identity != _inverse.identity) {
    if (Context* ctx = Context::TryCurrent())
      ctx->log().Error("transform of '" + gameObject().Path() +
                       "' changed without being told (one axis or a plain reference written?): its kept inverse was "
                       "out of date");
    _inverse = now;
  }
#endif
  return _inverse;
}

const Quat& Transform::inverseRotation() const {
  const Transform& t = Pose();
  if (_inverseRotationOf != t._rotationVersion) {
    _inverseRotation = glm::inverse(t._worldRotation);
    _inverseRotationOf = t._rotationVersion;
  }
  return _inverseRotation;
}

void Transform::Heard(bool placed) {
  if (placed && _mark) TransformMarks::Set(_mark);
  if (_watchedBelow) TellWatchers();
}

// Debug builds compare every read of a cached pose with a fresh one: a local value written
// without its Transform hearing of it shows here, in the test that did it.
void Transform::Check() const {
  if (CachedPoseHolds()) return;
  if (Context* ctx = Context::TryCurrent())
    ctx->log().Error("transform of '" + gameObject().Path() +
                     "' changed without being told (one axis or a plain reference written?): its cached world "
                     "pose was out of date");
  const Transform* top = this;
  while (top->_parent) top = top->_parent;
  top->StaleAll();
  UpdatePose();
}

bool Transform::CachedPoseHolds() const {
  UpdatePose();
  return SameBits(Fresh(*this), _worldPosition, _worldRotation, _worldScale);
}

void Transform::TellWatchers() {
  if (_watches) _watcher->OnTransformMoved(*this, _watchTag);
  for (Transform* c : _children)
    if (c->_watchedBelow) c->TellWatchers();
}

void Transform::CountWatches(int delta) {
  for (Transform* t = _parent; t; t = t->_parent) t->_watchedBelow = uint32_t(int64_t(t->_watchedBelow) + delta);
}

void Transform::Watch(TransformWatcher& watcher, int tag) {
  _watcher = &watcher;
  _watchTag = tag;
  ++_watches;
  ++_watchedBelow;
  CountWatches(1);
}

void Transform::Unwatch(int tagNow) {
  if (_watches == 0) return;
  _watchTag = tagNow;
  if (--_watches == 0) _watcher = nullptr;
  --_watchedBelow;
  CountWatches(-1);
}

void Transform::SetPosition(const Vec3& world) {
  localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const Quat& world) {
  localRotation = _parent ? _parent->inverseRotation() * world : world;
}

Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vec3& d) { SetRotation(math::Euler(d)); }
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation); }
void Transform::SetLocalEulerAngles(const Vec3& d) { localRotation = math::Euler(d); }

void Transform::LookAt(const Vec3& target) {
  Vec3 d = target - position();
  if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d));
}

// Level by level to the root rather than through the parent's cached pose: a point is
// rounded at each level exactly as it always was.
Vec3 Transform::TransformPoint(const Vec3& p) const {
  // Through a level at the identity (most holders: the floor, the pads) a finite point comes
  // out as the sums below would give it: 1 * p is p, rotating by (1, +0, +0, +0) adds only
  // zeros, and adding the +0 position turns a -0 into +0, which is p + (+0).
  const bool through = Inverse().identity && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  Vec3 local = through ? p + Vec3(0, 0, 0) : localPosition + localRotation * (localScale * p);
  return _parent ? _parent->TransformPoint(local) : local;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
  const LocalInverse& inverse = Inverse();
  // At the identity, taking away the +0 position and dividing by 1 leave every value as it
  // is (signed zeros, infinities and NaNs too): only the rotation's sums remain.
  if (inverse.identity) return inverse.rotation * inParent;
  Vec3 v = inverse.rotation * (inParent - localPosition);
  return Vec3(v.x / inverse.scale.x, v.y / inverse.scale.y, v.z / inverse.scale.z);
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
  // Watches under this Transform now count on the new parents.
  if (_watchedBelow) CountWatches(-int(_watchedBelow));
  _parent = parent;
  if (_watchedBelow) CountWatches(int(_watchedBelow));
  Moved();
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
