// Timed routines: C++20 coroutines run by the Scheduler.
//
//   Routine PlaytimeRoutine() {
//     for (;;) {
//       co_await routine::WaitSeconds(10);   // scaled time: stops at a time scale of 0
//       ...
//     }
//   }
//   _playtime = Ctx().scheduler().StartRoutine(*this, PlaytimeRoutine());
//
// A started routine runs at once up to its first wait. Waits on seconds and conditions are
// checked in the scheduler step of each frame; end-of-frame waits resume in the frame's end
// step, before deferred destroys. A routine started for an object is dropped (its frame
// freed, never resumed) once that object is destroyed, so a member routine may use `this`.
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>  // std::move of predicates

class Scheduler;

class Routine {
 public:
  enum class Wait : uint8_t { None, Seconds, RealSeconds, EndOfFrame, Until };

  struct promise_type {
    Wait wait = Wait::None;
    float seconds = 0;
    bool (*until)(const void*) = nullptr;  // predicate thunk, the predicate lives in the frame
    const void* untilState = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // logged; the routine ends

    // Frames come from per-thread free lists by size, so starting a routine in a steady
    // frame allocates nothing once a routine of that size has run before.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : _h(o._h) { o._h = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // a routine never handed to the scheduler is freed unrun

 private:
  friend class Scheduler;
  explicit Routine(std::coroutine_handle<promise_type> h) : _h(h) {}
  std::coroutine_handle<promise_type> Release() {
    auto h = _h;
    _h = {};
    return h;
  }
  std::coroutine_handle<promise_type> _h;
};

// A started routine; stale ids read as not running.
class RoutineHandle {
 public:
  bool IsRunning() const;
  void Stop() const;  // silently; the frame is freed (deferred if the routine itself is running)
  bool IsNone() const { return _generation == 0; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  friend class Scheduler;
  uint32_t _index = 0;
  uint32_t _generation = 0;
};

namespace routine {

struct WaitAwaiter {
  Routine::Wait wait;
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().wait = wait;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

template <class F>
struct UntilAwaiter {
  F predicate;
  bool await_ready() { return static_cast<bool>(predicate()); }  // already true: no wait
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    auto& p = h.promise();
    p.wait = Routine::Wait::Until;
    p.untilState = &predicate;
    p.until = [](const void* s) { return static_cast<bool>((*static_cast<const F*>(s))()); };
  }
  void await_resume() const noexcept {}
};

// Scaled seconds (stops while the time scale is 0). Always waits at least one frame.
inline WaitAwaiter WaitSeconds(float seconds) { return {Routine::Wait::Seconds, seconds}; }
// Unscaled seconds (goes on at a time scale of 0).
inline WaitAwaiter WaitSecondsRealtime(float seconds) { return {Routine::Wait::RealSeconds, seconds}; }
// Until this frame's end step (before deferred destroys); from there, the next frame's end.
inline WaitAwaiter WaitEndOfFrame() { return {Routine::Wait::EndOfFrame, 0}; }
// Until `predicate()` is true: tested now, then in the scheduler step of every frame.
// The predicate is kept in the routine's frame: no allocation per wait.
template <class F>
UntilAwaiter<F> WaitUntil(F predicate) {
  return {std::move(predicate)};
}

}  // namespace routine
