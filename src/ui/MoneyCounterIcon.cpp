/*
 * Plays one icon's timed flight as a tween sequence while Update spins it, then reports the
 * landing through a callback.
 */
#include "ui/MoneyCounterIcon.h"

#include <memory>

#include "platform/core/Context.h"
#include "platform/base/Random.h"
#include "platform/schedule/Sequence.h"
#include "platform/base/Time.h"
#include "platform/core/Transform.h"

NC_REGISTER(Money3D, Component) {
  b.Field("moveSpeed", &Money3D::moveSpeed);
  b.Field("rotateSpeed", &Money3D::rotateSpeed);
}

// `start` and `end` are in the parent's local space. `i` staggers a group of icons: number 10
// waits 0.1 s before its burst and 0.5 s more before its flight.
void Money3D::StartAnimation(const Vec3& start, const Vec3& end, int i, float spawnRange, float spawnDuration,
                             float scaleDuration, float UIMoveDuration, std::function<void()> completeCallback) {
  Transform& t = transform();
  t.localPosition = start;
  _isActive = true;
  // Read before the scale is zeroed, as the burst grows back to it. The flight ends at a fifth of
  // it, so a reused icon needs its full scale restored first.
  Vec3 S = t.localScale;
  t.localScale = Vec3(0);
  float r = Ctx().random().Range(0.1f * spawnRange, spawnRange);
  // The burst follows the icon's own up axis, so the rotation it has at this moment picks the
  // direction.
  Vec3 up = t.localRotation * Vec3(0, 1, 0);
  // The callback runs once even if the sequence is completed by a kill.
  auto done = std::make_shared<bool>(false);
  Sequence s = tween::NewSequence();
  s.AppendInterval(float(i) * 0.01f)
      .Append(tween::LocalMove(t, start + r * up, spawnDuration).SetEase(Ease::OutCirc))
      .Join(tween::Scale(t, S, scaleDuration))
      .AppendInterval(float(i) * 0.05f)
      .Append(tween::LocalMove(t, end, UIMoveDuration).SetEase(Ease::InBack))
      .Join(tween::Scale(t, S * 0.2f, UIMoveDuration).SetEase(Ease::InBack))
      .SetTarget(t)
      .OnComplete([done, cb = std::move(completeCallback)] {
        if (*done) return;
        *done = true;
        if (cb) cb();
      });
}

void Money3D::Update() {
  if (!_isActive) return;
  Transform& t = transform();
  t.localRotation = t.localRotation * glm::angleAxis(rotateSpeed * Ctx().time().deltaTime * math::kDeg2Rad, Vec3(1, 0, 0));
}
