// [SECTION] index
//  Delayed and repeating calls
//  Routines
//  Frame steps

#include "platform/schedule/Scheduler.h"

#include <algorithm>
#include <deque>

#include "platform/core/Context.h"
#include "platform/schedule/internal/TweenPool.h"

namespace {
constexpr double kEps = 1e-6;  // see TweenPool.cpp: sums of float frame times run a hair short

bool Alive(Handle h) { return ObjectRegistry::current && ObjectRegistry::current->Resolve(h); }

void Bump(uint32_t& generation) {
  if (++generation == 0) generation = 1;
}
}  // namespace

// Slots start on a cache line: a step reads only the fields before the function, one line
// per entry it passes.
struct alignas(64) Scheduler::CallSlot {
  uint32_t generation = 1;
  bool live = false;
  bool bound = false;
  bool unscaled = false;
  uint32_t stamp = 0;
  Handle owner;
  double due = 0;
  float interval = -1;  // below 0: one shot
  Callback<void()> fn;
};

struct alignas(64) Scheduler::RoutineSlot {
  uint32_t generation = 1;
  bool live = false;
  bool bound = false;
  bool running = false;        // inside resume()
  bool stopRequested = false;  // stopped from inside its own body
  bool dueFromNextStep = false;  // suspended outside a step: its wait counts from the next one
  uint32_t stamp = 0;
  uint32_t index = 0;
  Handle owner;
  double due = 0;
  std::coroutine_handle<Routine::promise_type> h;
};

struct Scheduler::Pools {
  std::deque<CallSlot> calls;  // a deque: slots keep their address while callbacks add more
  std::vector<uint32_t> freeCalls, callOrder, deadCalls;
  std::deque<RoutineSlot> routines;
  std::vector<uint32_t> freeRoutines, routineOrder, deadRoutines;
  bool inStep = false;
};

Scheduler::Scheduler() : _pools(std::make_unique<Pools>()), _tweens(std::make_unique<TweenPool>()) {
  for (auto* v : {&_pools->freeCalls, &_pools->callOrder, &_pools->deadCalls}) v->reserve(2048);
  for (auto* v : {&_pools->freeRoutines, &_pools->routineOrder, &_pools->deadRoutines}) v->reserve(256);
  // Call slots made before play, handed out in the order new ones would have been made:
  // a busy frame that needs one more slot than ever before takes it without allocating.
  constexpr uint32_t kPreparedCalls = 1024;
  for (uint32_t i = 0; i < kPreparedCalls; ++i) _pools->calls.emplace_back();
  for (uint32_t i = kPreparedCalls; i-- > 0;) _pools->freeCalls.push_back(i);
}

Scheduler::~Scheduler() {
  for (RoutineSlot& r : _pools->routines)
    if (r.h) {
      r.h.destroy();
      r.h = {};
    }
  _tweens->Clear();
}

// ---- [SECTION] Delayed and repeating calls ----------------------------------

Scheduler::CallHandle Scheduler::AddCall(Handle owner, bool bound, float delay, float interval,
                                         Callback<void()> fn, TimeBase base) {
  Pools& p = *_pools;
  uint32_t i;
  if (!p.freeCalls.empty()) {
    i = p.freeCalls.back();
    p.freeCalls.pop_back();
  } else {
    i = static_cast<uint32_t>(p.calls.size());
    p.calls.emplace_back();
  }
  CallSlot& c = p.calls[i];
  c.live = true;
  c.bound = bound;
  c.unscaled = base == TimeBase::Unscaled;
  c.stamp = _pass;
  c.owner = owner;
  // The clock still reads the previous step during Update, so the creating frame's time
  // counts towards the delay; from inside a step it starts with the next one.
  c.due = (c.unscaled ? _unscaledTime : _time) + std::max(0.f, delay);
  c.interval = interval;
  c.fn = std::move(fn);
  p.callOrder.push_back(i);
  CallHandle h;
  h._index = i;
  h._generation = c.generation;
  return h;
}

Scheduler::CallHandle Scheduler::DelayedCall(float delay, Callback<void()> fn, TimeBase base) {
  return AddCall({}, false, delay, -1, std::move(fn), base);
}

Scheduler::CallHandle Scheduler::DelayedCall(const Object& owner, float delay, Callback<void()> fn,
                                             TimeBase base) {
  return AddCall(owner.handle(), true, delay, -1, std::move(fn), base);
}

Scheduler::CallHandle Scheduler::Repeat(float firstDelay, float interval, Callback<void()> fn, TimeBase base) {
  return AddCall({}, false, firstDelay, std::max(0.f, interval), std::move(fn), base);
}

Scheduler::CallHandle Scheduler::Repeat(const Object& owner, float firstDelay, float interval,
                                        Callback<void()> fn, TimeBase base) {
  return AddCall(owner.handle(), true, firstDelay, std::max(0.f, interval), std::move(fn), base);
}

bool Scheduler::IsPending(CallHandle h) const {
  const Pools& p = *_pools;
  return h._generation != 0 && h._index < p.calls.size() && p.calls[h._index].live &&
         p.calls[h._index].generation == h._generation;
}

void Scheduler::Cancel(CallHandle h) {
  if (IsPending(h)) RetireCall(h._index);
}

void Scheduler::RetireCall(uint32_t i) {
  CallSlot& c = _pools->calls[i];
  c.live = false;  // the function is released in the sweep, never while it may be running
  Bump(c.generation);
  _pools->deadCalls.push_back(i);
}

bool Scheduler::CallHandle::IsPending() const {
  Context* c = Context::TryCurrent();
  return c && c->scheduler().IsPending(*this);
}

void Scheduler::CallHandle::Cancel() const {
  if (Context* c = Context::TryCurrent()) c->scheduler().Cancel(*this);
}

void Scheduler::RunCalls() {
  Pools& p = *_pools;
  size_t n = p.callOrder.size();  // calls added by these callbacks wait for the next step
  for (size_t k = 0; k < n; ++k) {
    uint32_t i = p.callOrder[k];
    CallSlot& c = p.calls[i];
    if (!c.live || c.stamp == _pass) continue;
    if (c.bound && !Alive(c.owner)) {
      RetireCall(i);
      continue;
    }
    double now = c.unscaled ? _unscaledTime : _time;
    if (now + kEps < c.due) continue;
    if (c.interval < 0) {
      RetireCall(i);  // not pending while it runs
    } else {
      c.due += c.interval;
    }
    if (c.fn) c.fn();
  }
}

// ---- [SECTION] Routines -----------------------------------------------------

RoutineHandle Scheduler::StartRoutine(Routine routine) { return AddRoutine({}, false, std::move(routine)); }

RoutineHandle Scheduler::StartRoutine(const Object& owner, Routine routine) {
  return AddRoutine(owner.handle(), true, std::move(routine));
}

RoutineHandle Scheduler::AddRoutine(Handle owner, bool bound, Routine routine) {
  RoutineHandle out;
  auto h = routine.Release();
  if (!h) return out;
  Pools& p = *_pools;
  uint32_t i;
  if (!p.freeRoutines.empty()) {
    i = p.freeRoutines.back();
    p.freeRoutines.pop_back();
  } else {
    i = static_cast<uint32_t>(p.routines.size());
    p.routines.emplace_back();
  }
  RoutineSlot& r = p.routines[i];
  r.index = i;
  r.live = true;
  r.bound = bound;
  r.running = r.stopRequested = r.dueFromNextStep = false;
  r.owner = owner;
  r.h = h;
  p.routineOrder.push_back(i);
  out._index = i;
  out._generation = r.generation;
  Resume(r);  // up to its first wait
  return out;
}

bool Scheduler::IsRunning(RoutineHandle h) const {
  const Pools& p = *_pools;
  return h._generation != 0 && h._index < p.routines.size() && p.routines[h._index].live &&
         p.routines[h._index].generation == h._generation;
}

void Scheduler::StopRoutine(RoutineHandle h) {
  if (!IsRunning(h)) return;
  RoutineSlot& r = _pools->routines[h._index];
  if (r.running)
    r.stopRequested = true;  // its frame is in use: freed when it next suspends
  else
    RetireRoutine(h._index);
}

void Scheduler::RetireRoutine(uint32_t i) {
  RoutineSlot& r = _pools->routines[i];
  r.live = false;
  Bump(r.generation);
  // Freeing the frame runs the destructors of the routine's locals, never its code.
  auto h = r.h;
  r.h = {};
  if (h) h.destroy();
  _pools->deadRoutines.push_back(i);
}

bool Scheduler::Resume(RoutineSlot& r) {
  r.h.promise().wait = Routine::Wait::None;  // an awaiter of another kind: resumed next step
  r.running = true;
  r.h.resume();
  r.running = false;
  if (r.h.done() || r.stopRequested) {
    RetireRoutine(r.index);
    return false;
  }
  auto& promise = r.h.promise();
  r.stamp = _pass;  // waits are first tested in the next step
  r.dueFromNextStep = false;
  if (promise.wait == Routine::Wait::Seconds || promise.wait == Routine::Wait::RealSeconds) {
    if (_pools->inStep) {
      r.due = (promise.wait == Routine::Wait::Seconds ? _time : _unscaledTime) + promise.seconds;
    } else {
      // Suspended during Start or Update: this frame's time is not on the clock yet. The
      // wait counts from this frame, as the frame's own time reads to the game.
      r.dueFromNextStep = true;
    }
  }
  return true;
}

void Scheduler::RunRoutines(bool endOfFrame) {
  Pools& p = *_pools;
  size_t n = p.routineOrder.size();
  for (size_t k = 0; k < n; ++k) {
    uint32_t i = p.routineOrder[k];
    RoutineSlot& r = p.routines[i];
    if (!r.live || r.stamp == _pass) continue;
    if (r.bound && !Alive(r.owner)) {
      RetireRoutine(i);  // its object is gone: stopped silently, never resumed
      continue;
    }
    const auto& promise = r.h.promise();
    bool ready = false;
    switch (promise.wait) {
      case Routine::Wait::None:
        ready = !endOfFrame;
        break;
      case Routine::Wait::Seconds:
      case Routine::Wait::RealSeconds: {
        if (endOfFrame) break;
        double now = promise.wait == Routine::Wait::Seconds ? _time : _unscaledTime;
        if (r.dueFromNextStep) {
          r.dueFromNextStep = false;
          r.due = now + promise.seconds;
          break;
        }
        ready = now + kEps >= r.due;
        break;
      }
      case Routine::Wait::EndOfFrame:
        ready = endOfFrame;
        break;
      case Routine::Wait::Until:
        ready = !endOfFrame && promise.until(promise.untilState);
        break;
    }
    if (ready) Resume(r);
  }
}

// ---- [SECTION] Frame steps --------------------------------------------------

void Scheduler::Advance(float deltaTime, float unscaledDeltaTime) {
  _time += deltaTime;
  _unscaledTime += unscaledDeltaTime;
  ++_pass;
  _pools->inStep = true;
  RunCalls();
  _tweens->Advance(deltaTime, unscaledDeltaTime);
  RunRoutines(false);
  _pools->inStep = false;
  Sweep();
}

void Scheduler::RunEndOfFrame() {
  ++_pass;
  _pools->inStep = true;
  RunRoutines(true);
  _pools->inStep = false;
  Sweep();
}

void Scheduler::Sweep() {
  Pools& p = *_pools;
  auto& calls = p.calls;
  // Entries only die through the dead lists: with both empty there is nothing to compact.
  if (p.deadCalls.empty() && p.deadRoutines.empty()) return;
  p.callOrder.erase(std::remove_if(p.callOrder.begin(), p.callOrder.end(), [&](uint32_t i) { return !calls[i].live; }),
                    p.callOrder.end());
  // Destroying a function runs its captures' destructors, which may schedule more: index afresh.
  for (size_t k = 0; k < p.deadCalls.size(); ++k) {
    uint32_t i = p.deadCalls[k];
    p.calls[i].fn = nullptr;
    p.calls[i].owner = {};
    p.freeCalls.push_back(i);
  }
  p.deadCalls.clear();
  auto& routines = p.routines;
  p.routineOrder.erase(std::remove_if(p.routineOrder.begin(), p.routineOrder.end(),
                                      [&](uint32_t i) { return !routines[i].live; }),
                       p.routineOrder.end());
  for (uint32_t i : p.deadRoutines) p.freeRoutines.push_back(i);
  p.deadRoutines.clear();
}

void Scheduler::KillTweensOf(const Object& target, bool complete) { _tweens->KillTweensOf(target, complete); }

size_t Scheduler::pendingCallCount() const {
  size_t n = 0;
  for (uint32_t i : _pools->callOrder) n += _pools->calls[i].live ? 1 : 0;
  return n;
}

size_t Scheduler::runningRoutineCount() const {
  size_t n = 0;
  for (uint32_t i : _pools->routineOrder) n += _pools->routines[i].live ? 1 : 0;
  return n;
}

size_t Scheduler::activeTweenCount() const { return _tweens->activeCount(); }
