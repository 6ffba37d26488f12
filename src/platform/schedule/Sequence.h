// A tween sequence: nested tweens and callbacks laid out on one timeline.
//
//   Sequence s = tween::NewSequence();
//   s.Append(tween::LocalMove(icon, a, 0.3f).SetEase(Ease::OutCirc))
//    .Join(tween::Scale(icon, 1.f, 0.3f))   // starts with the previous item
//    .AppendInterval(0.05f)
//    .AppendCallback([] { ... });
//
// Append places an item at the sequence's current end, Join at the start of the item added
// last, Insert at a given time. Items are added right after creating the sequence, before it
// first runs; a nested tween is then run by the sequence only (kill the sequence, not the
// tween). Items due in the same step run in time order, then in the order added. The
// sequence's own time scale flag, delay and target apply to all of it; an easing set on the
// sequence itself has no effect (each nested tween keeps its own).
#pragma once
#include "platform/schedule/Callback.h"

#include "platform/schedule/Tween.h"

class Sequence : public Tween {
 public:
  Sequence() = default;

  Sequence& Append(const Tween& t);
  Sequence& Join(const Tween& t);
  Sequence& Insert(float at, const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(Callback<void()> fn);
  Sequence& InsertCallback(float at, Callback<void()> fn);

  // The Tween settings, returning the sequence for chaining.
  Sequence& SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
  }
  Sequence& SetIgnoreTimeScale(bool ignore = true) {
    Tween::SetIgnoreTimeScale(ignore);
    return *this;
  }
  Sequence& SetTarget(const Object& target) {
    Tween::SetTarget(target);
    return *this;
  }
  Sequence& OnUpdate(Callback<void()> fn) {
    Tween::OnUpdate(std::move(fn));
    return *this;
  }
  Sequence& OnComplete(Callback<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }

 private:
  friend Sequence tween::NewSequence();
  explicit Sequence(const Tween& t) : Tween(t) {}
};
