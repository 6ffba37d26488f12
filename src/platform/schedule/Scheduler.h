// Delayed calls, repeating calls, timed routines and tweens, advanced once a frame.
//
// Two clocks: scaled time (stops at a time scale of 0) and unscaled time. Work bound to an
// object (an owner passed at creation, or the target of a tween) is dropped silently once
// that object is destroyed; unbound work always runs. Nothing keeps a raw pointer to an
// object: owners and targets are handles, checked before every call.
//
// Timing. A delayed call or tween created during Start or Update already counts that frame's
// time (a zero delay runs in the same frame's step); one created while the scheduler step
// runs (from a callback) starts in the next frame's step, so a zero delay never loops within
// one frame. A routine's WaitSeconds counts from the frame it waits in and always lasts at
// least one frame. Entries of each kind run in creation order: of two tweens on one value,
// the newer writes last.
// Finished and cancelled entries go back to preallocated pools: a steady frame allocates
// nothing.
//
// The tween half lives in TweenPool; the handles and creation functions are in Tween.h and
// Sequence.h. Routines are in Routine.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/schedule/Callback.h"
#include "platform/schedule/Routine.h"

class TweenPool;

class Scheduler {
 public:
  enum class TimeBase : uint8_t { Scaled, Unscaled };

  // A pending delayed or repeating call; stale ids read as not pending.
  class CallHandle {
   public:
    bool IsPending() const;
    void Cancel() const;  // a repeating call stops; a one-shot call never fires
    bool IsNone() const { return _generation == 0; }
    bool operator==(const CallHandle&) const = default;

   private:
    friend class Scheduler;
    uint32_t _index = 0;
    uint32_t _generation = 0;
  };

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `fn` once, `delay` seconds from now on the given clock (in the first scheduler step
  // at or after that time). The owner form is dropped if `owner` is destroyed first.
  CallHandle DelayedCall(float delay, Callback<void()> fn, TimeBase base = TimeBase::Scaled);
  CallHandle DelayedCall(const Object& owner, float delay, Callback<void()> fn,
                         TimeBase base = TimeBase::Scaled);
  // Runs `fn` after `firstDelay`, then every `interval` seconds until cancelled (at most once
  // a frame; a frame longer than the interval does not fire twice).
  CallHandle Repeat(float firstDelay, float interval, Callback<void()> fn, TimeBase base = TimeBase::Scaled);
  CallHandle Repeat(const Object& owner, float firstDelay, float interval, Callback<void()> fn,
                    TimeBase base = TimeBase::Scaled);
  bool IsPending(CallHandle h) const;
  void Cancel(CallHandle h);

  // Starts a routine: it runs at once up to its first wait. The owner form stops (frame
  // freed, never resumed) once `owner` is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  RoutineHandle StartRoutine(const Object& owner, Routine routine);
  bool IsRunning(RoutineHandle h) const;
  void StopRoutine(RoutineHandle h);

  // Kills every tween and sequence whose target is `target` (for a GameObject, also those
  // whose target is one of its components, such as its transform). `complete` first jumps
  // each to its end and runs its completion callback.
  void KillTweensOf(const Object& target, bool complete = false);

  double time() const { return _time; }                  // scaled seconds the scheduler has run
  double unscaledTime() const { return _unscaledTime; }  // unscaled seconds
  size_t pendingCallCount() const;
  size_t runningRoutineCount() const;
  size_t activeTweenCount() const;  // top-level tweens and sequences
  TweenPool& tweens() { return *_tweens; }  // for the tween handles (Tween.h)

  void Advance(float deltaTime, float unscaledDeltaTime);  // frame step 5
  void RunEndOfFrame();                                     // frame step 8, before destroys

 private:
  struct CallSlot;
  struct RoutineSlot;
  struct Pools;

  CallHandle AddCall(Handle owner, bool bound, float delay, float interval, Callback<void()> fn,
                     TimeBase base);
  RoutineHandle AddRoutine(Handle owner, bool bound, Routine routine);
  bool Resume(RoutineSlot& r);  // false when the routine has ended
  void RetireCall(uint32_t index);
  void RetireRoutine(uint32_t index);
  void RunCalls();
  void RunRoutines(bool endOfFrame);
  void Sweep();

  double _time = 0;
  double _unscaledTime = 0;
  uint32_t _pass = 0;  // scheduler steps so far; entries stamped with the current one wait
  std::unique_ptr<Pools> _pools;
  std::unique_ptr<TweenPool> _tweens;
};
