// Easing functions for tweens: map normalised time t in [0, 1] to progress. Results may
// leave [0, 1] (the Back easings overshoot); every easing gives 0 at t = 0 and 1 at t = 1.
#pragma once

enum class Ease {
  Linear,
  InQuad,
  OutQuad,  // the tween default
  InOutQuad,
  InSine,
  OutSine,
  InOutSine,
  InCirc,
  OutCirc,
  InBack,
  OutBack,
};

namespace ease {
inline constexpr Ease kDefault = Ease::OutQuad;
float Evaluate(Ease e, float t);
}  // namespace ease
