/*
 * Builds a sequence's timeline by placing tweens, gaps and callbacks at computed times in the
 * sequence's pool slot. Two slot fields carry the layout from call to call: duration is where
 * appended items go, lastStart is where a joined tween goes. TweenPool::Nest places the tweens;
 * callbacks are placed here.
 */
#include "platform/schedule/Sequence.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/schedule/internal/TweenPool.h"

namespace {
// The sequence's slot if items may still be added to it.
TweenPool::Slot* Open(const Tween& seq) {
  Context* c = Context::TryCurrent();
  TweenPool::Slot* s = c ? c->scheduler().tweens().Find(seq) : nullptr;
  if (!s) return nullptr;  // finished or killed: adding is a no-op, like every call on it
  if (s->started) {
    Ctx().log().Error("Sequence: items can be added only before the sequence starts");
    return nullptr;
  }
  return s;
}

void AddCallback(TweenPool::Slot& s, float at, Callback<void()> fn) {
  TweenPool::Item it;
  it.at = std::max(0.f, at);
  it.isCallback = true;
  it.callback = std::move(fn);
  // Goes after items with an equal time, so ties keep the order added and the list stays sorted;
  // StepSequence stops at the first item not yet due.
  auto pos = std::upper_bound(s.items.begin(), s.items.end(), it.at,
                              [](float t, const TweenPool::Item& x) { return t < x.at; });
  s.items.insert(pos, std::move(it));
  s.duration = std::max(s.duration, at);
  s.lastStart = at;
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
  if (TweenPool::Slot* s = Open(*this)) {
    // Read before Nest, which moves duration to the new item's end.
    float at = s->duration;
    if (Ctx().scheduler().tweens().Nest(*s, t, at)) s->lastStart = at;
  }
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  if (TweenPool::Slot* s = Open(*this)) Ctx().scheduler().tweens().Nest(*s, t, s->lastStart);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  if (TweenPool::Slot* s = Open(*this)) {
    at = std::max(0.f, at);
    if (Ctx().scheduler().tweens().Nest(*s, t, at)) s->lastStart = at;
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenPool::Slot* s = Open(*this)) {
    // After a 0.3 s tween at 0, a gap of 0.05 gives lastStart 0.3 and duration 0.35: Join then
    // starts at 0.3, Append at 0.35.
    s->lastStart = s->duration;
    s->duration += std::max(0.f, seconds);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(Callback<void()> fn) {
  if (TweenPool::Slot* s = Open(*this)) AddCallback(*s, s->duration, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, Callback<void()> fn) {
  if (TweenPool::Slot* s = Open(*this)) AddCallback(*s, std::max(0.f, at), std::move(fn));
  return *this;
}
