/*
 * Builds, edits and samples keyframed curves. Sampling walks to the segment around the given time
 * and blends its two keys, which relies on the keys being in time order. Construction and bulk
 * replacement sort them, while single-key edits insert at the right place instead.
 */
#include "platform/schedule/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/base/StableSort.h"
#include "platform/core/FieldRegistry.h"

NC_RECORD_DEFINE(Keyframe) {
  b.Field("time", &Keyframe::time);
  b.Field("value", &Keyframe::value);
  b.Field("inTangent", &Keyframe::inTangent);
  b.Field("outTangent", &Keyframe::outTangent);
}

NC_RECORD_DEFINE(AnimationCurve) { b.Field("keys", &AnimationCurve::keys); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) { Sort(); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times get a flat slope instead of a division by zero; the curve then jumps from v0 to v1
  // just after t0.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const { return Evaluate(keys.data(), keys.size(), time); }

float AnimationCurve::Evaluate(const Keyframe* k, size_t n, float time) {
  struct Span {
    const Keyframe* p;
    size_t n;
    bool empty() const { return n == 0; }
    size_t size() const { return n; }
    const Keyframe& front() const { return p[0]; }
    const Keyframe& back() const { return p[n - 1]; }
    const Keyframe& operator[](size_t i) const { return p[i]; }
  } keys{k, n};
  if (keys.empty()) return 0;
  if (keys.size() == 1 || !(time > keys.front().time)) return keys.front().value;  // NaN too
  if (time >= keys.back().time) return keys.back().value;
  // Curves hold a handful of keys: a linear walk beats a binary search here.
  size_t i = 0;
  while (i + 2 < keys.size() && time >= keys[i + 1].time) ++i;
  const Keyframe& a = keys[i];
  const Keyframe& b = keys[i + 1];
  float dt = b.time - a.time;
  // With sorted keys a.time <= time < b.time, so dt is positive; this guards the division when the
  // public keys were left unsorted.
  if (dt <= 0) return b.value;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the segment. EaseInOut(0, 0, 2, 10)
  // at 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::MoveKey(size_t i, const Keyframe& key) {
  if (i >= keys.size()) return -1;
  // Erased before inserting, so the returned index no longer counts the old key: with times 0, 1,
  // 2, moving key 0 to 1.5 returns 1.
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
  return AddKey(key);
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // The new key lands after those with an equal time, matching the stable sort's order.
  auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  auto it = keys.insert(at, key);  // may reallocate: measure from the new storage
  return static_cast<int>(it - keys.begin());
}

void AnimationCurve::RemoveKey(size_t i) {
  if (i < keys.size()) keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> k) {
  keys = std::move(k);
  Sort();
}

void AnimationCurve::Sort() {
  StableSort(keys, [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}
