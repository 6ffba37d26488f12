// One scheduler frame with a busy club's load: 1,000 running tweens (moves, scales, turns,
// bound value setters, some inside sequences), 1,000 pending delayed calls and 100 routines
// waiting for the end of the frame. Global operator new is replaced to count allocations:
// a steady frame must make none (the counter "allocs_per_frame"; the run fails otherwise).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Routine.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"
#include "platform/schedule/Sequence.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "support/SteadyFrameMain.h"

static std::atomic<uint64_t> gAllocations{0};

// These replacements pair malloc with free themselves; GCC sees only the free once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kLong = 1e6f;  // nothing ends during the run
Routine EveryFrame(int* counter) {
  for (;;) {
    ++*counter;
    co_await routine::WaitEndOfFrame();
  }
}

struct Club {
  Context ctx{[] {
    ContextOptions o;
    o.logToStderr = false;
    return o;
  }()};
  std::vector<GameObject*> objects;
  std::vector<float> values;
  int routineSteps = 0;

  Club() {
    Scene& scene = ctx.scene();
    for (int i = 0; i < 1000; ++i) objects.push_back(&scene.CreateObject("Item"));
    values.resize(1000);
    for (int i = 0; i < 1000; ++i) {
      Transform& t = objects[i]->transform();
      switch (i % 5) {
        case 0: tween::LocalMove(t, Vec3(1, 2, 3), kLong); break;
        case 1: tween::Scale(t, 2.f, kLong).SetEase(Ease::OutBack); break;
        case 2: tween::LocalRotate(t, Vec3(0, 90, 0), kLong).SetIgnoreTimeScale(); break;
        case 3: {
          float* v = &values[i];
          tween::Value(*objects[i], 0.f, 1.f, kLong, [v](float x) { *v = x; }).SetEase(Ease::InOutSine);
          break;
        }
        case 4: {  // two tweens of one sequence each count as running tweens
          if (i % 10 == 4) {
            Sequence s = tween::NewSequence();
            s.Append(tween::LocalMoveY(t, 3, kLong)).Join(tween::LocalMoveX(objects[i + 5]->transform(), 3, kLong));
            s.AppendCallback([] {});
          }
          break;
        }
      }
    }
    Scheduler& sch = ctx.scheduler();
    for (int i = 0; i < 1000; ++i) {
      if (i % 2)
        sch.DelayedCall(*objects[i], kLong + i, [] {});
      else
        sch.DelayedCall(kLong + i, [] {}, Scheduler::TimeBase::Unscaled);
    }
    for (int i = 0; i < 100; ++i) sch.StartRoutine(*objects[i], EveryFrame(&routineSteps));
    // Warm-up: every tween takes its start value, pools settle.
    for (int i = 0; i < 3; ++i) Frame();
  }
  void Frame() {
    ctx.scheduler().Advance(kDt, kDt);
    ctx.scheduler().RunEndOfFrame();
  }
};

void SchedulerFrame(benchmark::State& state) {
  Club club;
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    uint64_t before = gAllocations.load(std::memory_order_relaxed);
    club.Frame();
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  state.counters["top_level_tweens"] = static_cast<double>(club.ctx.scheduler().activeTweenCount());
  state.counters["pending_calls"] = static_cast<double>(club.ctx.scheduler().pendingCallCount());
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
  if (allocations) bench_support::MarkSteadyFrameAllocated();
}
BENCHMARK(SchedulerFrame)->Unit(benchmark::kMicrosecond);

// The whole engine frame around the same load, for context (other services included).
void ContextFrame(benchmark::State& state) {
  Club club;
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    uint64_t before = gAllocations.load(std::memory_order_relaxed);
    club.ctx.RunFrame(kDt);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
}
BENCHMARK(ContextFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::SteadyFrameMain(argc, argv, "scheduler: a steady-state frame allocated memory");
}
