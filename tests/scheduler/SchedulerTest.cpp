// Delayed calls, repeating calls and routines; what happens to bound work when its object
// is destroyed (run under ASan: a call that touched the freed object would be reported).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/schedule/Routine.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"
#include "platform/schedule/Sequence.h"
#include "platform/base/Time.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "support/ExpectError.h"

namespace {

// Delays in these tests are multiples of this step, so a call due after 0.3 s is expected on frame
// 3.
constexpr float kDt = 0.1f;
using TimeBase = Scheduler::TimeBase;

// The context must be declared before the scheduler reference, which is bound from it while the
// fixture is being built.
struct SchedulerTest : ::testing::Test {
  Context ctx;
  Scheduler& scheduler = ctx.scheduler();
  std::vector<std::string> log;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(kDt);
  }
  // The frame number is read when the returned function runs, not when it is made, so each entry
  // shows when the work happened. The function keeps a pointer to the fixture and must not run
  // after it is gone.
  std::function<void()> Note(std::string what) {
    return [this, what] { log.push_back(what + "@" + std::to_string(ctx.time().frameCount)); };
  }
};

// Sets a flag when the routine's frame is freed.
struct FrameGuard {
  // The flag must outlive the routine, because the destructor writes through this pointer.
  bool* freed;
  // Runs both when a routine body ends and when a suspended frame is destroyed, so the flag covers
  // finishing as well as being stopped.
  ~FrameGuard() { *freed = true; }
};

TEST_F(SchedulerTest, DelayedAndRepeatingCallsFireOnTheirFrames) {
  scheduler.DelayedCall(0.3f, Note("once"));
  // First due at 0.2 s and then every 0.3 s: frames 2, 5 and 8.
  auto repeat = scheduler.Repeat(0.2f, 0.3f, Note("repeat"));
  scheduler.DelayedCall(0, Note("zero"));
  Frames(9);
  // The next repeat would fall on frame 11, inside the five frames that follow, so a cancel that
  // failed would show up in the log.
  repeat.Cancel();
  EXPECT_FALSE(repeat.IsPending());
  Frames(5);
  const std::vector<std::string> expected = {"zero@1", "repeat@2", "once@3", "repeat@5", "repeat@8"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(scheduler.pendingCallCount(), 0u);
}

TEST_F(SchedulerTest, CallsAddedByACallbackWaitForTheNextFrame) {
  int depth = 0;
  // A std::function rather than a plain lambda, because the body has to name itself to schedule
  // the next call. It captures locals by reference, which holds because the calls run before the
  // test returns.
  std::function<void()> again = [&] {
    log.push_back("call@" + std::to_string(ctx.time().frameCount));
    if (++depth < 3) scheduler.DelayedCall(0, again);  // would loop forever within one step
  };
  scheduler.DelayedCall(0, again);
  Frames(4);
  const std::vector<std::string> expected = {"call@1", "call@2", "call@3"};
  EXPECT_EQ(log, expected);
}

TEST_F(SchedulerTest, CancelledCallNeverRunsAndItsHandleGoesStale) {
  auto h = scheduler.DelayedCall(0.1f, Note("cancelled"));
  EXPECT_TRUE(h.IsPending());
  h.Cancel();
  auto other = scheduler.DelayedCall(0.1f, Note("other"));  // may reuse the slot later
  // The second cancel goes through a handle whose call is already gone. It must not touch the call
  // scheduled after it.
  h.Cancel();
  EXPECT_TRUE(other.IsPending());
  Frames(2);
  const std::vector<std::string> expected = {"other@1"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(Scheduler::CallHandle().IsPending());
}

TEST_F(SchedulerTest, TimeScaleZeroStopsScaledCallsAndRoutinesOnly) {
  ctx.time().timeScale = 0;
  scheduler.DelayedCall(0.2f, Note("scaled"));
  scheduler.DelayedCall(0.2f, Note("unscaled"), TimeBase::Unscaled);
  // The fixture is passed as a parameter because parameters are copied into the coroutine frame. A
  // capture would stay in the lambda object and be read through it after every resume, so that
  // object would have to outlive the routine.
  auto waits = [](SchedulerTest* t) -> Routine {
    co_await routine::WaitSeconds(0.1f);
    t->Note("routine")();
  };
  auto real = [](SchedulerTest* t) -> Routine {
    co_await routine::WaitSecondsRealtime(0.1f);
    t->Note("realtime")();
  };
  scheduler.StartRoutine(waits(this));
  scheduler.StartRoutine(real(this));
  Frames(5);
  ctx.time().timeScale = 1;
  Frames(3);
  // The 0.1 s real-time wait ends on frame 2, one later than a delayed call of that length. Scaled
  // time first moves on frame 6, so the 0.2 s call has its time on frame 7.
  const std::vector<std::string> expected = {"unscaled@2", "realtime@2", "routine@6", "scaled@7"};
  EXPECT_EQ(log, expected);
}

TEST_F(SchedulerTest, RoutineWaitsForSecondsEndOfFrameAndCondition) {
  bool open = false;
  auto body = [](SchedulerTest* t, bool* gate) -> Routine {
    // Logged at frame 0 because StartRoutine runs the body up to its first wait before it returns.
    t->Note("start")();
    co_await routine::WaitSeconds(0.3f);  // counts from the frame it starts in
    t->Note("seconds")();
    co_await routine::WaitEndOfFrame();
    t->Note("eof")();
    co_await routine::WaitUntil([gate] { return *gate; });
    t->Note("until")();
    co_await routine::WaitUntil([] { return true; });  // already true: no wait
    t->Note("now")();
  };
  // End-of-frame resumes come after the frame's LateUpdate phase and the render callback.
  RoutineHandle h = scheduler.StartRoutine(body(this, &open));
  EXPECT_TRUE(h.IsRunning());
  // The render callback logs on each of these frames, giving the end-of-frame resume something to
  // be ordered against.
  for (int i = 0; i < 6; ++i) ctx.RunFrame(kDt, Note("render"));
  open = true;
  ctx.RunFrame(kDt);
  // Render entries are dropped except the one from frame 4, which must come before "eof" of the
  // same frame.
  std::vector<std::string> routineOnly;
  for (auto& line : log)
    if (line.rfind("render", 0) != 0 || line == "render@4") routineOnly.push_back(line);
  const std::vector<std::string> expected = {"start@0", "seconds@4", "render@4", "eof@4", "until@7", "now@7"};
  EXPECT_EQ(routineOnly, expected);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(scheduler.runningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, RoutineStopsWhenItsObjectIsDestroyedAndItsFrameIsFreed) {
  GameObject& owner = ctx.scene().CreateObject("Panel");
  Transform* body = &owner.transform();
  int steps = 0;
  bool freed = false;
  auto loop = [](Transform* t, int* n, bool* freedFlag) -> Routine {
    FrameGuard guard{freedFlag};
    // The loop has no exit of its own, so the routine can end only by being stopped along with its
    // object.
    for (;;) {
      ++*n;
      t->localPosition.x += 1;  // uses its object on every step, like a member routine
      co_await routine::WaitEndOfFrame();
    }
  };
  RoutineHandle h = scheduler.StartRoutine(owner, loop(body, &steps, &freed));
  Frames(3);
  // One step ran inside StartRoutine and one at the end of each of the three frames.
  EXPECT_EQ(steps, 4);
  ctx.scene().Destroy(owner);
  ctx.RunFrame(kDt);  // destroyed at the end of this frame, after its end-of-frame step
  EXPECT_EQ(steps, 5);
  Frames(3);
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(freed);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(scheduler.runningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, RoutineStoppedByHandleEvenFromInsideItself) {
  bool freed = false;
  RoutineHandle self;
  auto body = [](SchedulerTest* t, RoutineHandle* me, bool* freedFlag) -> Routine {
    FrameGuard guard{freedFlag};
    // This wait must come before the Stop: the body runs to its first wait inside StartRoutine,
    // and the handle is assigned only after that returns.
    co_await routine::WaitEndOfFrame();
    me->Stop();  // takes effect at its next wait
    t->Note("after stop")();
    co_await routine::WaitEndOfFrame();
    t->Note("never")();
  };
  self = scheduler.StartRoutine(body(this, &self, &freed));
  Frames(3);
  EXPECT_TRUE(freed);
  const std::vector<std::string> expected = {"after stop@1"};
  EXPECT_EQ(log, expected);

  bool freed2 = false;
  auto idle = [](bool* f) -> Routine {
    FrameGuard guard{f};
    co_await routine::WaitSeconds(100);
  };
  RoutineHandle h = scheduler.StartRoutine(idle(&freed2));
  // Stopped from outside while suspended, the routine is freed at once. No frame runs between this
  // call and the check.
  h.Stop();
  EXPECT_TRUE(freed2);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(SchedulerTest, RoutineExceptionIsLoggedAndEndsOnlyThatRoutine) {
  ExpectError announced("Routine stopped by an exception");
  ctx.log().StartCapture();
  auto bad = []() -> Routine {
    // Waiting first makes the exception surface while the scheduler resumes the routine during a
    // frame, not inside StartRoutine.
    co_await routine::WaitEndOfFrame();
    throw std::runtime_error("broken content");
  };
  scheduler.StartRoutine(bad());
  // Due on frame 2, after the routine has thrown at the end of frame 1, so it shows that the
  // scheduler carries on.
  scheduler.DelayedCall(0.2f, Note("still running"));
  Frames(3);
  EXPECT_TRUE(ctx.log().Contains("broken content"));
  const std::vector<std::string> expected = {"still running@2"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(scheduler.runningRoutineCount(), 0u);
}

TEST_F(SchedulerTest, BoundWorkIsDroppedWithItsObjectUnboundWorkStillRuns) {
  GameObject& item = ctx.scene().CreateObject("Item");
  Transform* t = &item.transform();  // every bound callback below dereferences it
  int bound = 0;
  tween::LocalMove(item.transform(), Vec3(10), 1.f).OnUpdate([t] { t->localScale.y = 2; }).OnComplete([&] { ++bound; });
  tween::Value(item, 0.f, 1.f, 1.f, [t](float v) { t->localScale.x = v; });  // a UI-style setter
  scheduler.DelayedCall(item, 0.5f, [&, t] {
    ++bound;
    t->localPosition.z = 1;
  });
  scheduler.Repeat(item, 0.1f, 0.1f, [t] { t->localPosition.y += 1; });
  Sequence seq = tween::NewSequence();
  seq.AppendInterval(0.5f).AppendCallback([&, t] {
    ++bound;
    t->localPosition.x = 0;
  });
  // A sequence takes no object when it is created, so it is bound here. That covers its callback,
  // which dereferences the transform.
  seq.SetTarget(item);
  // Unbound: run whatever became of the item ("delayed calls are never cancelled").
  int unbound = 0;
  float value = 0;
  scheduler.DelayedCall(0.5f, [&] { ++unbound; });
  tween::Value(0.f, 1.f, 1.f, [&](float v) { value = v; }).OnComplete([&] { ++unbound; });
  Frames(2);
  // The move, the two value tweens and the sequence. Delayed and repeating calls are counted
  // separately, by pendingCallCount.
  EXPECT_EQ(scheduler.activeTweenCount(), 4u);
  ctx.scene().Destroy(item);
  // Fourteen frames in total make 1.4 s, past the 0.5 s and 1 s marks at which the dropped work
  // would have fired.
  Frames(12);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(unbound, 2);
  EXPECT_EQ(value, 1.f);
  EXPECT_EQ(scheduler.activeTweenCount(), 0u);
  EXPECT_EQ(scheduler.pendingCallCount(), 0u);
}

TEST_F(SchedulerTest, TeardownWithWorkPendingFreesEverything) {
  // Leak checking under ASan covers this: frames and captured state go with the scheduler.
  auto forever = [](bool* f) -> Routine {
    FrameGuard guard{f};
    for (;;) co_await routine::WaitEndOfFrame();
  };
  // Declared outside the block because the guard writes to it while the inner context is being
  // torn down.
  bool freed = false;
  {
    Context local;
    GameObject& o = local.scene().CreateObject("O");
    local.scheduler().StartRoutine(o, forever(&freed));
    // Ten seconds against a single 0.1 s frame, so the call and the tween below are certain to be
    // pending at teardown.
    local.scheduler().DelayedCall(o, 10, [] {});
    tween::LocalMove(o.transform(), Vec3(1), 10);
    local.RunFrame(kDt);
  }
  EXPECT_TRUE(freed);
}

}  // namespace
