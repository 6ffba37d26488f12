// The little hop an item makes into a pay zone: up to half a unit above where it starts,
// down onto the zone's surface, drifting sideways a little, shrinking to nothing.
#pragma once
#include "platform/schedule/Tween.h"

class AnimationCurve;
class Collectable;
class Transform;

namespace item_flight {

// Slot heights closer to zero than this cannot carry the hop (the peak value is -0.5 / y0).
inline constexpr float kMinHopBase = 0.01f;

// The easing value at the peak key that lifts a tween from y0 to 0 half a unit above y0;
// false when y0 is too close to zero (or not finite) for that: the curve is left alone.
bool PeakValue(float y0, float& value);

// Re-parents `item` under `into` (world pose kept), stops its tweens, rewrites key 1 of
// `yCurve` for `y0` (written back, as the zone keeps the last shape) and starts the 0.5 s
// height, drift and shrink tweens. Returns the shrink tween.
Tween FlyInto(Collectable& item, Transform& into, AnimationCurve& yCurve, const AnimationCurve& scaleCurve,
              float y0);

}  // namespace item_flight
