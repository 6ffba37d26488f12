// A smooth path through control points (Catmull-Rom, through every point), given in the
// object's local space, so the path moves, turns and scales with its object. Positions
// are parameterised by distance along the path: t 0 is the first point, 1 the last (or
// the first again, when closed), 0.5 halfway along. The distance table is rebuilt by
// Rebuild, and on first use after the control points change.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class SplinePath : public Component {
  NC_CLASS(SplinePath)
 public:
  std::vector<Vec3> controlPoints;
  bool closed = false;
  int32_t samplesPerSegment = 16;

  void Rebuild();
  Vec3 EvaluatePosition(float t) const;   // world
  Vec3 EvaluateDirection(float t) const;  // world, unit length; forward when degenerate
  float length() const;                   // world length
  size_t pointCount() const { return controlPoints.size(); }
  Vec3 GetPoint(size_t i) const;          // world position of control point i

 private:
  struct Sample {
    Vec3 position;  // local
    float distance; // local distance from the start
    int segment;
    float u;
  };
  void EnsureBuilt() const;
  const Sample* Locate(float t, float& u, int& segment) const;
  Vec3 Local(int segment, float u) const;
  Vec3 Tangent(int segment, float u) const;
  Vec3 P(int i) const;
  int segmentCount() const;

  mutable std::vector<Sample> _samples;
  mutable std::vector<Vec3> _builtFrom;
  mutable bool _builtClosed = false;
  mutable int32_t _builtSamples = 0;
};
