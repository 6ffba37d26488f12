/*
 * Creates tweens and changes their settings through handles. A handle holds only an index and a
 * generation; the state lives in a TweenPool slot, looked up afresh on each call, so a stale
 * handle finds nothing and the call has no effect. Creation functions take a slot with Make, then
 * write the end value, any given start and the callbacks into it. The pool's later steps read a
 * start not given here and apply the eased value.
 */
#include "platform/schedule/Tween.h"

#include <algorithm>

#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/schedule/Sequence.h"
#include "platform/core/Transform.h"
#include "platform/schedule/internal/TweenPool.h"

namespace {
TweenPool* Pool() {
  Context* c = Context::TryCurrent();
  return c ? &c->scheduler().tweens() : nullptr;
}

TweenPool::Slot* Find(uint32_t index, uint32_t generation) {
  TweenPool* p = Pool();
  return p ? p->Find(index, generation) : nullptr;
}

// Settings that shape a nested tween's place on its sequence's timeline are fixed once it
// has joined.
bool Settable(TweenPool::Slot* s, const char* what) {
  if (!s) return false;
  // Nest works out the sequence's end from the child once, on joining; a delay changed later would
  // not be counted there.
  if (s->nested || s->started) {
    Ctx().log().Error(std::string("Tween: ") + what + " must be set before the tween runs or joins a sequence");
    return false;
  }
  return true;
}

// For a component the owning object's handle is kept too, so KillTweensOf on a GameObject also
// finds tweens made on its components. With a null target the handle is empty and Create leaves
// the tween unbound.
Tween Make(TweenPool::Kind kind, const Object* target, float duration) {
  const auto* component = dynamic_cast<const Component*>(target);
  return Ctx().scheduler().tweens().Create(kind, target ? target->handle() : Handle{}, duration,
                                           component ? component->gameObject().handle() : Handle{});
}
}  // namespace

bool Tween::IsActive() const { return Find(_index, _generation) != nullptr; }

void Tween::Kill(bool complete) const {
  // TweenPool::Kill takes a bare index, so the generation is checked first: the slot may by now
  // hold another tween, which must not be killed.
  if (TweenPool* p = Pool())
    if (p->Find(_index, _generation)) p->Kill(_index, complete);
}

Tween& Tween::SetEase(Ease e) {
  if (auto* s = Find(_index, _generation)) {
    s->ease = e;
    // Step prefers the curve while this flag is set, so an earlier curve would otherwise win over
    // the new ease.
    s->useCurve = false;
  }
  return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
  if (auto* s = Find(_index, _generation)) {
    // Must come before the assign: it swaps in a prepared key list when the slot's own is too
    // small and the next spare is large enough, so the copy need not allocate.
    if (TweenPool* p = Pool()) p->GiveCurveRoom(*s, curve.keys.size());
    s->curve.keys.assign(curve.keys.begin(), curve.keys.end());  // reuses the slot's storage
    s->useCurve = true;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  auto* s = Find(_index, _generation);
  if (Settable(s, "a delay")) s->delay = std::max(0.f, seconds);
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (auto* s = Find(_index, _generation)) s->ignoreTimeScale = ignore;
  return *this;
}

// Leaves subject alone: a transform tween still moves its own transform, and is dropped once
// either that or the new target is gone.
Tween& Tween::SetTarget(const Object& target) {
  if (auto* s = Find(_index, _generation)) {
    s->target = target.handle();
    s->bound = true;
  }
  return *this;
}

Tween& Tween::OnUpdate(Callback<void()> fn) {
  if (auto* s = Find(_index, _generation)) {
    s->onUpdate = std::move(fn);
    s->hasOnUpdate = static_cast<bool>(s->onUpdate);
  }
  return *this;
}

Tween& Tween::OnComplete(Callback<void()> fn) {
  if (auto* s = Find(_index, _generation)) s->onComplete = std::move(fn);
  return *this;
}

float Tween::duration() const {
  auto* s = Find(_index, _generation);
  return s ? s->duration : 0.f;
}

float Tween::elapsed() const {
  auto* s = Find(_index, _generation);
  return s ? static_cast<float>(s->elapsed) : 0.f;
}

// ---- Creation --------------------------------------------------------------------------

namespace {
using Kind = TweenPool::Kind;

// Dereferences without a check, so call it only right after Make, while the handle is sure to be
// live.
TweenPool::Slot& Fresh(const Tween& t) { return *Ctx().scheduler().tweens().Find(t); }

// Leaves from unset: Start reads it from the transform on the first step past the delay.
Tween Vector(Kind kind, Transform& tr, const Vec3& to, float duration, uint8_t axis = 0) {
  Tween t = Make(kind, &tr, duration);
  TweenPool::Slot& s = Fresh(t);
  s.to = to;
  s.axis = axis;
  return t;
}

// Only to[axis] counts: MoveY to 3 stores (0, 3, 0) with axis 1. Apply rereads the other two
// components each step, so MoveX and MoveY can run side by side on one transform.
Tween Axis(Kind kind, Transform& tr, float to, float duration, uint8_t axis) {
  Vec3 v(0);
  v[axis] = to;
  return Vector(kind, tr, v, duration, axis);
}

Tween Turn(Kind kind, Transform& tr, const Quat& to, float duration) {
  Tween t = Make(kind, &tr, duration);
  Fresh(t).qTo = glm::normalize(to);
  return t;
}
}  // namespace

namespace tween {

Tween Move(Transform& t, const Vec3& to, float d) { return Vector(Kind::Position, t, to, d); }
Tween MoveX(Transform& t, float to, float d) { return Axis(Kind::PositionAxis, t, to, d, 0); }
Tween MoveY(Transform& t, float to, float d) { return Axis(Kind::PositionAxis, t, to, d, 1); }
Tween MoveZ(Transform& t, float to, float d) { return Axis(Kind::PositionAxis, t, to, d, 2); }
Tween LocalMove(Transform& t, const Vec3& to, float d) { return Vector(Kind::LocalPosition, t, to, d); }
Tween LocalMoveX(Transform& t, float to, float d) { return Axis(Kind::LocalPositionAxis, t, to, d, 0); }
Tween LocalMoveY(Transform& t, float to, float d) { return Axis(Kind::LocalPositionAxis, t, to, d, 1); }
Tween LocalMoveZ(Transform& t, float to, float d) { return Axis(Kind::LocalPositionAxis, t, to, d, 2); }
Tween Scale(Transform& t, const Vec3& to, float d) { return Vector(Kind::Scale, t, to, d); }
Tween Scale(Transform& t, float to, float d) { return Vector(Kind::Scale, t, Vec3(to), d); }
Tween Rotate(Transform& t, const Vec3& euler, float d) { return Turn(Kind::Rotation, t, math::Euler(euler), d); }
Tween Rotate(Transform& t, const Quat& to, float d) { return Turn(Kind::Rotation, t, to, d); }
Tween LocalRotate(Transform& t, const Vec3& euler, float d) { return Turn(Kind::LocalRotation, t, math::Euler(euler), d); }
Tween LocalRotate(Transform& t, const Quat& to, float d) { return Turn(Kind::LocalRotation, t, to, d); }

// With no target the tween runs on whatever becomes of objects onValue refers to; the caller must
// kill it before they go.
Tween Value(float from, float to, float d, Callback<void(float)> onValue) {
  Tween t = Make(Kind::Float, nullptr, d);
  auto& s = Fresh(t);
  s.from.x = from;
  s.to.x = to;
  s.setFloat = std::move(onValue);
  return t;
}

Tween Value(const Vec3& from, const Vec3& to, float d, Callback<void(const Vec3&)> onValue) {
  Tween t = Make(Kind::Vec3, nullptr, d);
  auto& s = Fresh(t);
  s.from = from;
  s.to = to;
  s.setVec3 = std::move(onValue);
  return t;
}

Tween Value(const Object& target, float from, float to, float d, Callback<void(float)> setter) {
  Tween t = Make(Kind::Float, &target, d);
  auto& s = Fresh(t);
  s.from.x = from;
  s.to.x = to;
  s.setFloat = std::move(setter);
  return t;
}

Tween Value(const Object& target, Vec2 from, Vec2 to, float d, Callback<void(Vec2)> setter) {
  Tween t = Make(Kind::Vec2, &target, d);
  auto& s = Fresh(t);
  s.from = Vec3(from.x, from.y, 0);
  s.to = Vec3(to.x, to.y, 0);
  s.setVec2 = std::move(setter);
  return t;
}

Tween Value(const Object& target, const Vec3& from, const Vec3& to, float d,
            Callback<void(const Vec3&)> setter) {
  Tween t = Make(Kind::Vec3, &target, d);
  auto& s = Fresh(t);
  s.from = from;
  s.to = to;
  s.setVec3 = std::move(setter);
  return t;
}

Tween To(const Object& target, Callback<float()> getter, Callback<void(float)> setter, float to,
         float d) {
  Tween t = Make(Kind::Float, &target, d);
  auto& s = Fresh(t);
  // Makes Start call the getter once the delay has passed, which is why from is not set here.
  s.hasGetter = true;
  s.getFloat = std::move(getter);
  s.to.x = to;
  s.setFloat = std::move(setter);
  return t;
}

Tween To(const Object& target, Callback<Vec2()> getter, Callback<void(Vec2)> setter, Vec2 to,
         float d) {
  Tween t = Make(Kind::Vec2, &target, d);
  auto& s = Fresh(t);
  s.hasGetter = true;
  s.getVec2 = std::move(getter);
  s.to = Vec3(to.x, to.y, 0);
  s.setVec2 = std::move(setter);
  return t;
}

// Starts unbound with duration 0, which grows as items are added; left empty, the sequence
// completes on its first step past any delay.
Sequence NewSequence() { return Sequence(Make(Kind::Sequence, nullptr, 0)); }

void KillTweensOf(const Object& target, bool complete) { Ctx().scheduler().KillTweensOf(target, complete); }

Scheduler::CallHandle DelayedCall(float delay, Callback<void()> fn, TimeBase base) {
  return Ctx().scheduler().DelayedCall(delay, std::move(fn), base);
}

Scheduler::CallHandle DelayedCall(const Object& owner, float delay, Callback<void()> fn, TimeBase base) {
  return Ctx().scheduler().DelayedCall(owner, delay, std::move(fn), base);
}

}  // namespace tween
