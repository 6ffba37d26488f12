#include "building/ItemFlight.h"

#include <cmath>

#include "collectables/Collectable.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Context.h"
#include "platform/base/Random.h"
#include "platform/core/Transform.h"

namespace item_flight {

bool PeakValue(float y0, float& value) {
  if (!std::isfinite(y0) || std::fabs(y0) < kMinHopBase) return false;
  value = -0.5f / y0;
  return true;
}

Tween FlyInto(Collectable& item, Transform& into, AnimationCurve& yCurve, const AnimationCurve& scaleCurve,
              float y0) {
  Vec3 v = Ctx().random().OnUnitSphere();
  Transform& t = item.transform();
  t.SetParent(&into, true);
  item.KillTweens();

  // The arc is the curve itself, its peak key rewritten for this height: the tween copies
  // it into its own kept storage, so a flight allocates nothing.
  float peak = 0;
  if (yCurve.length() >= 2 && PeakValue(y0, peak)) {
    Keyframe k = yCurve[1];
    k.value = peak;
    yCurve.MoveKey(1, k);
  }

  const float duration = 0.5f;
  Tween up = tween::LocalMoveY(t, 0, duration);
  if (yCurve.length() >= 2) up.SetEase(yCurve);
  tween::LocalMoveX(t, v.x * 0.2f, duration);
  tween::LocalMoveZ(t, v.z * 0.2f, duration);
  Tween shrink = tween::Scale(t, 0.f, duration);
  if (scaleCurve.length() >= 2) shrink.SetEase(scaleCurve);
  return shrink;
}

}  // namespace item_flight
