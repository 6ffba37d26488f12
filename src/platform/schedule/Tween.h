// Tweens: a value moved from its current (or a given) start to an end over a duration,
// eased, on scaled time unless told to ignore the time scale.
//
//   tween::LocalMove(item.transform(), slot, 0.4f).SetEase(Ease::InBack);
//   _heightTween.Kill();
//   _heightTween = tween::LocalMove(body, Vec3(0, h, 0), 0.25f);
//   tween::To(image, [&] { return image.fillAmount; }, [&](float v) { image.fillAmount = v; }, 1.f, 1.5f);
//
// A tween takes its start value when its delay has passed. Tweens of a transform, and value
// tweens given a target, are bound to it: dropped silently (no callbacks) once it is
// destroyed, and killed by KillTweensOf(target). The handle is a generation-checked id: a
// finished or killed tween reads as inactive and every call on it does nothing.
// The default easing is Ease::OutQuad. A keyframed curve eases over its own key times
// (0 to the last key's time) and may leave [0, 1].
#pragma once
#include <cstdint>

#include "platform/schedule/Callback.h"
#include "platform/schedule/Ease.h"
#include "platform/base/Math.h"
#include "platform/schedule/Scheduler.h"

class AnimationCurve;
class Object;
class Sequence;
class Transform;
class TweenPool;

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;  // created and neither finished nor killed
  bool IsNone() const { return _generation == 0; }
  // Stops it; `complete` first jumps it to its end value and runs OnComplete.
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }

  Tween& SetEase(Ease e);
  Tween& SetEase(const AnimationCurve& curve);  // copied
  Tween& SetDelay(float seconds);
  Tween& SetIgnoreTimeScale(bool ignore = true);
  // Binds the tween to `target`: dropped when it is destroyed, killed by KillTweensOf(target).
  Tween& SetTarget(const Object& target);
  Tween& OnUpdate(Callback<void()> fn);    // after each step's value is set
  Tween& OnComplete(Callback<void()> fn);  // once, at the end (or Kill(true))

  float duration() const;  // without the delay; 0 when inactive
  float elapsed() const;   // with the delay; 0 when inactive
  bool operator==(const Tween&) const = default;

 protected:
  friend class TweenPool;
  uint32_t _index = 0;
  uint32_t _generation = 0;
};

namespace tween {
using TimeBase = Scheduler::TimeBase;

// Transforms (bound to the transform).
Tween Move(Transform& t, const Vec3& to, float duration);  // world position
Tween MoveX(Transform& t, float to, float duration);       // one world axis
Tween MoveY(Transform& t, float to, float duration);
Tween MoveZ(Transform& t, float to, float duration);
Tween LocalMove(Transform& t, const Vec3& to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
Tween Scale(Transform& t, const Vec3& to, float duration);  // local scale
Tween Scale(Transform& t, float to, float duration);        // uniform
Tween Rotate(Transform& t, const Vec3& eulerDegrees, float duration);  // world, shortest way
Tween Rotate(Transform& t, const Quat& to, float duration);
Tween LocalRotate(Transform& t, const Vec3& eulerDegrees, float duration);
Tween LocalRotate(Transform& t, const Quat& to, float duration);

// Value tweens: the callback gets the eased value every step. Unbound unless a target is given.
Tween Value(float from, float to, float duration, Callback<void(float)> onValue);
Tween Value(const Vec3& from, const Vec3& to, float duration, Callback<void(const Vec3&)> onValue);
Tween Value(const Object& target, float from, float to, float duration, Callback<void(float)> setter);
Tween Value(const Object& target, Vec2 from, Vec2 to, float duration, Callback<void(Vec2)> setter);
Tween Value(const Object& target, const Vec3& from, const Vec3& to, float duration,
            Callback<void(const Vec3&)> setter);
// From the value `getter` reads when the tween starts, to `to`; bound to `target`. For
// properties the scheduler does not know, such as a UI image's fill amount or a rectangle's
// anchored position.
Tween To(const Object& target, Callback<float()> getter, Callback<void(float)> setter, float to,
         float duration);
Tween To(const Object& target, Callback<Vec2()> getter, Callback<void(Vec2)> setter, Vec2 to,
         float duration);

Sequence NewSequence();

void KillTweensOf(const Object& target, bool complete = false);

// Delayed calls (see Scheduler): never cancelled by the scheduler unless bound to an owner.
Scheduler::CallHandle DelayedCall(float delay, Callback<void()> fn, TimeBase base = TimeBase::Scaled);
Scheduler::CallHandle DelayedCall(const Object& owner, float delay, Callback<void()> fn,
                                  TimeBase base = TimeBase::Scaled);
}  // namespace tween
