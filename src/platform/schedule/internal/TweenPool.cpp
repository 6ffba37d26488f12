// [SECTION] index
//  Killing
//  Sequences
//  Stepping

#include "platform/schedule/internal/TweenPool.h"

#include <algorithm>
#include <limits>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"

namespace {
// Frame times are sums of floats: a tween of 0.25 s at 60 frames a second must end on its
// 15th step even when the sum comes out a hair short.
constexpr double kEps = 1e-6;

Object* Resolve(Handle h) { return ObjectRegistry::current ? ObjectRegistry::current->Resolve(h) : nullptr; }
// Only transform tweens have a subject, always a Transform's handle; a live generation
// names the very object it was taken from, so the cast is exact.
Transform* TransformOf(Handle h) { return static_cast<Transform*>(Resolve(h)); }

bool IsTransformKind(TweenPool::Kind k) { return k < TweenPool::Kind::Float; }

void Error(const std::string& text) {
  if (Context* c = Context::TryCurrent()) c->log().Error(text);
}

void Bump(uint32_t& generation) {
  if (++generation == 0) generation = 1;
}
}  // namespace

TweenPool::TweenPool() {
  // Room for a busy club without growing during play.
  _order.reserve(2048);
  _dead.reserve(2048);
  _free.reserve(2048);
  // Slots, sequence lists and curve keys are made here, before play: a frame that starts
  // a tween on a slot no tween has used before, or the first sequence or curve on a slot,
  // then takes room made earlier instead of allocating.
  for (size_t i = 0; i < kPreparedSlots; ++i) _slots.emplace_back();
  for (size_t i = kPreparedSlots; i-- > 0;) _free.push_back(static_cast<uint32_t>(i));
  _spareItems.resize(kSpareLists);
  for (auto& v : _spareItems) v.reserve(kSequenceRoom);
  _spareKeys.resize(kSpareLists);
  for (auto& v : _spareKeys) v.reserve(kCurveRoom);
}

void TweenPool::GiveCurveRoom(Slot& s, size_t keys) {
  if (s.curve.keys.capacity() >= keys || _spareKeys.empty() || _spareKeys.back().capacity() < keys) return;
  s.curve.keys = std::move(_spareKeys.back());
  _spareKeys.pop_back();
}

Tween TweenPool::Create(Kind kind, Handle target, float duration, Handle targetObject) {
  uint32_t i;
  if (!_free.empty()) {
    i = _free.back();
    _free.pop_back();
  } else {
    i = static_cast<uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  Slot& s = _slots[i];
  s.live = true;
  s.released = false;
  s.started = s.nested = s.ignoreTimeScale = s.useCurve = s.inStep = s.finishRequested = s.hasGetter = s.hasOnUpdate = false;
  s.bound = !target.IsNone();
  s.kind = kind;
  s.axis = 0;
  s.ease = ease::kDefault;
  s.stamp = _pass;
  s.target = target;
  s.targetObject = targetObject;
  s.subject = IsTransformKind(kind) ? target : Handle{};
  s.elapsed = 0;
  s.delay = 0;
  s.duration = std::max(0.f, duration);
  s.lastStart = 0;
  // Room for a long sequence (a payment's notes) on the slot's first sequence: the room
  // stays with the slot, so later sequences on it add items without allocating.
  if (kind == Kind::Sequence && s.items.capacity() < kSequenceRoom) {
    if (!_spareItems.empty()) {
      s.items = std::move(_spareItems.back());
      _spareItems.pop_back();
    } else {
      s.items.reserve(kSequenceRoom);
    }
  }
  _order.push_back(i);
  Tween t;
  t._index = i;
  t._generation = s.generation;
  return t;
}

TweenPool::Slot* TweenPool::Find(uint32_t index, uint32_t generation) {
  if (generation == 0 || index >= _slots.size()) return nullptr;
  Slot& s = _slots[index];
  return s.live && s.generation == generation ? &s : nullptr;
}

TweenPool::Slot* TweenPool::Find(const Tween& t) { return Find(t._index, t._generation); }

size_t TweenPool::activeCount() const {
  size_t n = 0;
  for (uint32_t i : _order)
    if (_slots[i].live && !_slots[i].nested) ++n;
  return n;
}

// ---- [SECTION] Killing ------------------------------------------------------

void TweenPool::Kill(uint32_t index, bool complete) {
  Slot& s = _slots[index];
  if (!s.live) return;
  if (s.nested) {
    Error("Tween: a tween inside a sequence is controlled by its sequence; kill the sequence instead");
    return;
  }
  if (!complete) {
    Drop(index);
  } else if (s.inStep) {
    s.finishRequested = true;  // its own callback asked; finished when the callback returns
  } else {
    Finish(index);
  }
}

void TweenPool::KillTweensOf(const Object& target, bool complete) {
  const auto* object = dynamic_cast<const GameObject*>(&target);
  Handle h = target.handle();
  size_t n = _order.size();  // tweens started by completion callbacks live on
  for (size_t k = 0; k < n; ++k) {
    uint32_t i = _order[k];
    Slot& s = _slots[i];
    if (!s.live || s.nested || s.target.IsNone()) continue;
    // A component lives exactly as long as its object, so a live object's handle matches
    // the kept one only while the component target lives too.
    if (s.target == h || (object && s.targetObject == h)) Kill(i, complete);
  }
}

void TweenPool::Finish(uint32_t index) {
  Slot& s = _slots[index];
  if (!s.live) return;
  s.finishRequested = false;
  Step(index, std::max(s.elapsed, static_cast<double>(Total(s))) + kEps);
}

void TweenPool::Drop(uint32_t index) {
  Slot& s = _slots[index];
  if (!s.live) return;
  s.live = false;
  Bump(s.generation);
  _dead.push_back(index);
  if (s.kind == Kind::Sequence)
    for (Item& it : s.items)
      if (!it.isCallback && !it.done && _slots[it.index].generation == it.generation) Drop(it.index);
}

void TweenPool::Clear() {
  for (uint32_t i = 0; i < _slots.size(); ++i) Drop(i);
  Sweep();
}

// ---- [SECTION] Sequences ----------------------------------------------------

bool TweenPool::Nest(Slot& seq, const Tween& child, float at) {
  const uint32_t index = child._index, generation = child._generation;
  Slot* c = Find(index, generation);
  if (seq.started) {
    Error("Sequence: items can be added only before the sequence starts");
    return false;
  }
  if (!c) {
    Error("Sequence: the tween to add is not active (finished, killed or none)");
    return false;
  }
  if (c == &seq || c->nested || c->started || c->elapsed > 0) {
    Error("Sequence: a tween can join one sequence only, before it has run");
    return false;
  }
  c->nested = true;
  Item it;
  it.at = std::max(0.f, at);
  it.index = index;
  it.generation = generation;
  float end = it.at + Total(*c);
  auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), it.at,
                              [](float t, const Item& x) { return t < x.at; });
  seq.items.insert(pos, std::move(it));
  seq.duration = std::max(seq.duration, end);
  return true;
}

bool TweenPool::StepSequence(uint32_t index, double local) {
  Slot& s = _slots[index];
  uint32_t generation = s.generation;
  bool allDone = true;
  // Items cannot be added once the sequence has started, so the list is stable here.
  for (size_t k = 0; k < s.items.size(); ++k) {
    Item& it = s.items[k];
    if (it.done) continue;
    if (local + kEps < it.at) {
      allDone = false;
      break;  // sorted by start time
    }
    if (it.isCallback) {
      it.done = true;
      if (it.callback) it.callback();
    } else if (_slots[it.index].generation != it.generation) {
      it.done = true;  // dropped with its destroyed target
    } else {
      it.done = Step(it.index, local - it.at);
      if (!it.done) allDone = false;
    }
    if (s.generation != generation) return true;  // a callback killed the sequence
  }
  return allDone && local + kEps >= s.duration;
}

// ---- [SECTION] Stepping -----------------------------------------------------

void TweenPool::Start(Slot& s) {
  switch (s.kind) {
    case Kind::Position:
    case Kind::PositionAxis:
      if (Transform* t = TransformOf(s.subject)) s.from = t->position();
      break;
    case Kind::LocalPosition:
    case Kind::LocalPositionAxis:
      if (Transform* t = TransformOf(s.subject)) s.from = t->localPosition;
      break;
    case Kind::Scale:
      if (Transform* t = TransformOf(s.subject)) s.from = t->localScale;
      break;
    case Kind::Rotation:
      if (Transform* t = TransformOf(s.subject)) s.qFrom = t->rotation();
      break;
    case Kind::LocalRotation:
      if (Transform* t = TransformOf(s.subject)) s.qFrom = t->localRotation;
      break;
    case Kind::Float:
      if (s.hasGetter && s.getFloat) s.from.x = s.getFloat();
      break;
    case Kind::Vec2:
      if (s.hasGetter && s.getVec2) {
        Vec2 v = s.getVec2();
        s.from = Vec3(v.x, v.y, 0);
      }
      break;
    case Kind::Vec3:
      if (s.hasGetter && s.getVec3) s.from = s.getVec3();
      break;
    case Kind::Sequence:
      break;
  }
}

void TweenPool::Apply(Slot& s, float e, Transform* subject, bool checked) {
  // Targets are resolved on every use: a destroyed one is skipped, never touched. Step has
  // just resolved both when no callback ran since (`checked`).
  if (!checked) {
    if (s.bound && !Resolve(s.target)) return;
    subject = TransformOf(s.subject);
  }
  switch (s.kind) {
    case Kind::Position:
      if (Transform* t = subject) t->SetPosition(s.from + (s.to - s.from) * e);
      break;
    case Kind::PositionAxis:
      if (Transform* t = subject) {
        Vec3 p = t->position();
        p[s.axis] = s.from[s.axis] + (s.to[s.axis] - s.from[s.axis]) * e;
        t->SetPosition(p);
      }
      break;
    case Kind::LocalPosition:
      if (Transform* t = subject) t->localPosition = s.from + (s.to - s.from) * e;
      break;
    case Kind::LocalPositionAxis:
      if (Transform* t = subject) {
        Vec3 p = t->localPosition;  // written whole, so the Transform hears of it
        p[s.axis] = s.from[s.axis] + (s.to[s.axis] - s.from[s.axis]) * e;
        t->localPosition = p;
      }
      break;
    case Kind::Scale:
      if (Transform* t = subject) t->localScale = s.from + (s.to - s.from) * e;
      break;
    case Kind::Rotation:
      if (Transform* t = subject) t->SetRotation(glm::normalize(glm::slerp(s.qFrom, s.qTo, e)));
      break;
    case Kind::LocalRotation:
      if (Transform* t = subject) t->localRotation = glm::normalize(glm::slerp(s.qFrom, s.qTo, e));
      break;
    case Kind::Float:
      if (s.setFloat) s.setFloat(s.from.x + (s.to.x - s.from.x) * e);
      break;
    case Kind::Vec2:
      if (s.setVec2) s.setVec2(Vec2(s.from.x + (s.to.x - s.from.x) * e, s.from.y + (s.to.y - s.from.y) * e));
      break;
    case Kind::Vec3:
      if (s.setVec3) s.setVec3(s.from + (s.to - s.from) * e);
      break;
    case Kind::Sequence:
      break;
  }
}

bool TweenPool::Step(uint32_t index, double elapsed) {
  Slot& s = _slots[index];
  if (!s.live) return true;
  if (s.inStep) return false;  // moved from inside its own callback: ignored
  Object* subject = nullptr;
  if ((s.bound && !Resolve(s.target)) || (!s.subject.IsNone() && !(subject = Resolve(s.subject)))) {
    Drop(index);  // its object is gone: silently, no callbacks
    return true;
  }
  s.elapsed = elapsed;
  if (elapsed + kEps < s.delay) return false;
  const uint32_t generation = s.generation;
  auto gone = [&] { return s.generation != generation; };
  s.inStep = true;
  bool checked = true;  // nothing has run since the targets were resolved
  if (!s.started) {
    s.started = true;
    Start(s);  // getters may run
    checked = false;
  }
  bool ended = false;
  double local = elapsed - s.delay;
  if (!gone()) {
    if (s.kind == Kind::Sequence) {
      ended = StepSequence(index, local);
    } else {
      float t = s.duration > 0 ? static_cast<float>(std::clamp(local / s.duration, 0.0, 1.0)) : 1.f;
      if (local + kEps >= s.duration) t = 1;
      ended = t >= 1;
      float e;
      if (s.useCurve) {
        // A curve eases over its own key times: t runs from 0 to the last key's time.
        float span = s.curve.duration();
        e = s.curve.Evaluate(span > 0 ? t * span : t);
      } else {
        e = ease::Evaluate(s.ease, t);
      }
      Apply(s, e, static_cast<Transform*>(subject), checked);
    }
  }
  if (!gone() && s.hasOnUpdate && s.onUpdate) s.onUpdate();
  if (!gone() && s.finishRequested) {
    s.finishRequested = false;
    if (!ended) {
      s.inStep = false;
      return Step(index, std::max(elapsed, static_cast<double>(Total(s))) + kEps);
    }
  }
  s.inStep = false;
  if (gone()) return true;
  if (!ended) return false;
  // Finished: inactive before the completion callback runs, so the callback may start a new
  // tween on the same target or test the handle. The slot is released in the next sweep.
  s.live = false;
  Bump(s.generation);
  _dead.push_back(index);
  if (s.onComplete) s.onComplete();
  return true;
}

void TweenPool::Advance(float deltaTime, float unscaledDeltaTime) {
  ++_pass;
  size_t n = _order.size();  // tweens created by callbacks start next frame
  for (size_t k = 0; k < n; ++k) {
    uint32_t i = _order[k];
    Slot& s = _slots[i];
    if (!s.live || s.nested || s.stamp == _pass) continue;
    Step(i, s.elapsed + (s.ignoreTimeScale ? unscaledDeltaTime : deltaTime));
  }
  Sweep();
}

void TweenPool::Sweep() {
  if (_dead.empty()) return;  // slots only die through the dead list
  _order.erase(std::remove_if(_order.begin(), _order.end(), [&](uint32_t i) { return !_slots[i].live; }),
               _order.end());
  // Releasing runs the destructors of captured state, which may kill or create tweens:
  // index the list afresh each time.
  for (size_t k = 0; k < _dead.size(); ++k) {
    Slot& s = _slots[_dead[k]];
    if (s.released || s.live) continue;
    s.released = true;
    s.target = {};
    s.targetObject = {};
    s.subject = {};
    s.setFloat = nullptr;
    s.setVec2 = nullptr;
    s.setVec3 = nullptr;
    s.getFloat = nullptr;
    s.getVec2 = nullptr;
    s.getVec3 = nullptr;
    s.onUpdate = nullptr;
    s.hasOnUpdate = false;
    s.onComplete = nullptr;
    s.curve.keys.clear();
    s.items.clear();
    // The room goes back to the spares, for whichever slot next needs a sequence or curve.
    if (s.items.capacity() >= kSequenceRoom && _spareItems.size() < _spareItems.capacity())
      _spareItems.push_back(std::move(s.items));
    if (s.curve.keys.capacity() >= kCurveRoom && _spareKeys.size() < _spareKeys.capacity())
      _spareKeys.push_back(std::move(s.curve.keys));
    _free.push_back(_dead[k]);
  }
  _dead.clear();
}
