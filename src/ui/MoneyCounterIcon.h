// One money icon of the counter's in-world effect: pops out of the start point, then
// flies to the counter, turning about its x axis all the while.
#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Money3D : public Component {
  NC_CLASS(Money3D)
 public:
  float moveSpeed = 1;     // kept for content; the flight is timed, not paced
  float rotateSpeed = 180; // degrees per second

  void StartAnimation(const Vec3& startPosition, const Vec3& endPosition, int i, float spawnRange,
                      float spawnDuration, float scaleDuration, float UIMoveDuration,
                      std::function<void()> completeCallback);
  void Update() override;
  bool isActive() const { return _isActive; }

 private:
  bool _isActive = false;
};
