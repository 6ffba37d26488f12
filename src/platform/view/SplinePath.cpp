/*
 * Samples the curve into a table of local distances and uses it to turn a fraction of the path
 * into a segment and a position u within it. The evaluators call Locate, which rebuilds a stale
 * table through EnsureBuilt, then work out the exact curve with Local or Tangent and carry the
 * result into world space. The samples only set the pacing; returned positions lie on the curve
 * itself, not on the chords.
 */
#include "platform/view/SplinePath.h"

#include <algorithm>

#include "platform/core/GameObject.h"

NC_REGISTER(SplinePath, Component) {
  b.Field("controlPoints", &SplinePath::controlPoints);
  b.Field("closed", &SplinePath::closed);
  b.Field("samplesPerSegment", &SplinePath::samplesPerSegment);
}

int SplinePath::segmentCount() const {
  int n = int(controlPoints.size());
  if (n < 2) return 0;
  return closed ? n : n - 1;
}

Vec3 SplinePath::P(int i) const {
  int n = int(controlPoints.size());
  // Adding n before the second remainder keeps negative indices in range: with 4 points, -1 reads
  // point 3 and 5 reads point 1.
  if (closed) return controlPoints[size_t(((i % n) + n) % n)];
  // Open ends: mirror the neighbour so the path leaves the end point along the chord.
  if (i < 0) return controlPoints[0] * 2.f - controlPoints[1];
  if (i >= n) return controlPoints[size_t(n - 1)] * 2.f - controlPoints[size_t(n - 2)];
  return controlPoints[size_t(i)];
}

// Runs from control point s at u 0 to point s + 1 at u 1; the outer two points only shape the
// bend.
Vec3 SplinePath::Local(int s, float u) const {
  Vec3 p0 = P(s - 1), p1 = P(s), p2 = P(s + 1), p3 = P(s + 2);
  float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.f * p1) + (p2 - p0) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 + (3.f * p1 - p0 - 3.f * p2 + p3) * u3);
}

// The derivative of Local by u, so its length varies and callers must normalize it.
Vec3 SplinePath::Tangent(int s, float u) const {
  Vec3 p0 = P(s - 1), p1 = P(s), p2 = P(s + 1), p3 = P(s + 2);
  return 0.5f * ((p2 - p0) + 2.f * (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u + 3.f * (3.f * p1 - p0 - 3.f * p2 + p3) * u * u);
}

void SplinePath::Rebuild() {
  _samples.clear();
  // The inputs are recorded before the early return, so a path with too few points is not rebuilt
  // on every call.
  _builtFrom = controlPoints;
  _builtClosed = closed;
  _builtSamples = samplesPerSegment;
  int segments = segmentCount();
  if (segments == 0) return;
  int per = std::clamp(int(samplesPerSegment), 1, 1024);
  float distance = 0;
  _samples.push_back({Local(0, 0), 0, 0, 0});
  for (int s = 0; s < segments; ++s)
    for (int k = 1; k <= per; ++k) {
      float u = float(k) / float(per);
      Vec3 p = Local(s, u);
      distance += glm::length(p - _samples.back().position);
      _samples.push_back({p, distance, s, u});
    }
}

void SplinePath::EnsureBuilt() const {
  if (_builtFrom != controlPoints || _builtClosed != closed || _builtSamples != samplesPerSegment)
    const_cast<SplinePath*>(this)->Rebuild();
}

const SplinePath::Sample* SplinePath::Locate(float t, float& u, int& segment) const {
  EnsureBuilt();
  if (_samples.size() < 2) return nullptr;
  float target = math::Clamp01(t) * _samples.back().distance;
  // The search starts at the second sample so that it - 1 exists. If the neighbours lie at
  // distances 4 and 6 and the target is 5, f is 0.5, and u lands midway between theirs.
  auto it = std::lower_bound(_samples.begin() + 1, _samples.end(), target, [](const Sample& s, float d) { return s.distance < d; });
  if (it == _samples.end()) it = _samples.end() - 1;
  const Sample& b = *it;
  const Sample& a = *(it - 1);
  float span = b.distance - a.distance;
  // Coincident control points can give a zero span, which must not be divided by.
  float f = span > 0 ? (target - a.distance) / span : 0;
  segment = b.segment;
  float ua = a.segment == b.segment ? a.u : 0;  // a sample at a joint starts the next segment at 0
  u = ua + (b.u - ua) * f;
  return &b;
}

Vec3 SplinePath::EvaluatePosition(float t) const {
  float u;
  int s;
  if (!Locate(t, u, s)) return controlPoints.empty() ? transform().position() : GetPoint(0);
  return transform().TransformPoint(Local(s, u));
}

Vec3 SplinePath::EvaluateDirection(float t) const {
  float u;
  int s;
  if (!Locate(t, u, s)) return transform().forward();
  Vec3 d = Tangent(s, u);
  if (glm::length(d) < 1e-7f) return transform().forward();
  const Transform& tr = transform();
  Vec3 p = Local(s, u);
  // Transforming two points and subtracting cancels the object's position but keeps its rotation
  // and scale; scale changes the length, hence the second normalize.
  Vec3 w = tr.TransformPoint(p + glm::normalize(d)) - tr.TransformPoint(p);
  return glm::length(w) < 1e-7f ? tr.forward() : glm::normalize(w);
}

// Sums the chords in world space, because the table's distances are local and ignore the object's
// scale.
float SplinePath::length() const {
  EnsureBuilt();
  float total = 0;
  for (size_t i = 1; i < _samples.size(); ++i)
    total += glm::length(transform().TransformPoint(_samples[i].position) - transform().TransformPoint(_samples[i - 1].position));
  return total;
}

Vec3 SplinePath::GetPoint(size_t i) const {
  return i < controlPoints.size() ? transform().TransformPoint(controlPoints[i]) : transform().position();
}
