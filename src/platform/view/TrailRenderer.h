// A ribbon behind a moving object: a point is dropped whenever the object has moved
// `minVertexDistance` from the last one, and each point fades out after `time` seconds.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class TrailRenderer : public Component {
  NC_CLASS(TrailRenderer)
 public:
  struct Point {
    Vec3 position;
    float age;
  };

  float time = 0.5f;
  float minVertexDistance = 0.1f;
  float width = 0.2f;
  Color color{1, 1, 1, 1};
  bool emitting = true;

  void Clear() { _points.clear(); }
  const std::vector<Point>& points() const { return _points; }

  void LateUpdate() override;

 private:
  std::vector<Point> _points;
};
