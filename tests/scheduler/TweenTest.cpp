// Tweens and sequences driven through whole frames of a fresh context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"
#include "platform/schedule/Sequence.h"
#include "platform/base/Time.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "support/ExpectError.h"

namespace {

constexpr float kDt = 0.1f;

struct TweenTest : ::testing::Test {
  Context ctx;
  GameObject& a = ctx.scene().CreateObject("A");
  GameObject& b = ctx.scene().CreateObject("B");
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(kDt);
  }
  uint64_t frame() { return ctx.time().frameCount; }
};

TEST_F(TweenTest, TransformTweensReachTheirEndsWithTheirEasing) {
  a.transform().localPosition = Vec3(1, 2, 3);
  b.transform().SetParent(&a.transform(), false);
  b.transform().localPosition = Vec3(0, 0, 0);
  tween::LocalMoveX(a.transform(), 11, 0.4f).SetEase(Ease::Linear);
  tween::Scale(a.transform(), 3.f, 0.4f);
  tween::LocalRotate(a.transform(), Vec3(0, 90, 0), 0.4f);
  // World position under a parent that moves, turns and grows: created last, so it runs after
  // the parent's tweens each step (creation order) and lands exactly.
  tween::Move(b.transform(), Vec3(5, 5, 5), 0.4f).SetEase(Ease::Linear);
  Frames(2);
  // Halfway: linear moves are at half, the default easing (out-quad) is ahead.
  EXPECT_NEAR(a.transform().localPosition.x, 6, 1e-4);
  EXPECT_NEAR(a.transform().localPosition.y, 2, 1e-6);  // other axes untouched
  EXPECT_NEAR(a.transform().localScale.x, 1 + 2 * 0.75f, 1e-4);
  Frames(2);
  EXPECT_NEAR(a.transform().localPosition.x, 11, 1e-5);
  EXPECT_NEAR(a.transform().localScale.z, 3, 1e-5);
  Vec3 world = b.transform().position();
  EXPECT_NEAR(world.x, 5, 1e-4);
  EXPECT_NEAR(world.z, 5, 1e-4);
  EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 1e-2);
  EXPECT_EQ(ctx.scheduler().activeTweenCount(), 0u);
}

// The pool makes its slots, sequence lists and curve keys before play and hands them out
// again as tweens finish. Past the prepared room (more live tweens, sequences or curves at
// once than it made) it must still work, and room taken back must serve later tweens.
TEST_F(TweenTest, PreparedRoomServesWavesPastItsSizeAndComesBack) {
  const AnimationCurve arc({{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}});
  struct Wave {
    int sequences, curves, plain;
  };
  // Beyond the prepared counts (1024 slots, 256 sequence lists, 256 curves), then a small
  // wave on the returned room.
  for (const Wave& w : {Wave{300, 300, 600}, Wave{3, 3, 3}, Wave{300, 300, 600}}) {
    std::vector<std::string> notes;
    std::vector<float> seqValues(size_t(w.sequences), -1), curveValues(size_t(w.curves), -1), plainValues(size_t(w.plain), -1);
    for (int i = 0; i < w.sequences; ++i) {
      Sequence seq = tween::NewSequence();
      for (int k = 0; k < 20; ++k)
        seq.AppendCallback([&notes, i, k] {
          if (k == 19 && i == 0) notes.push_back("last");
        });
      seq.Append(tween::Value(0.f, 5.f, 0.4f, [&seqValues, i](float x) { seqValues[size_t(i)] = x; }).SetEase(Ease::Linear));
    }
    for (int i = 0; i < w.curves; ++i)
      tween::Value(0.f, 4.f, 0.4f, [&curveValues, i](float x) { curveValues[size_t(i)] = x; }).SetEase(arc);
    for (int i = 0; i < w.plain; ++i) tween::Value(0.f, 3.f, 0.4f, [&plainValues, i](float x) { plainValues[size_t(i)] = x; });
    Frames(2);
    // Half way the arc's curve stands at 2: the curve's own keys are in use, not stale ones.
    EXPECT_NEAR(curveValues.back(), 8.f, 1e-3f);
    Frames(4);
    EXPECT_EQ(notes, std::vector<std::string>{"last"});
    for (float v : seqValues) ASSERT_FLOAT_EQ(v, 5.f);
    for (float v : curveValues) ASSERT_FLOAT_EQ(v, 4.f);
    for (float v : plainValues) ASSERT_FLOAT_EQ(v, 3.f);
  }
  EXPECT_EQ(ctx.scheduler().activeTweenCount(), 0u);
}

TEST_F(TweenTest, StartValueIsTakenAfterTheDelay) {
  std::vector<float> seen;
  float v = 0;
  tween::To(a, [&] { return v; }, [&](float x) { seen.push_back(x); }, 10.f, 0.2f).SetDelay(0.2f).SetEase(Ease::Linear);
  ctx.RunFrame(kDt);
  v = 4;  // changed during the delay: the tween starts from here
  Frames(4);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 4, 1e-4);
  EXPECT_NEAR(seen[1], 7, 1e-4);
  EXPECT_NEAR(seen[2], 10, 1e-5);
}

TEST_F(TweenTest, GenericSetterTweensServeUiProperties) {
  // Shutters of a horizontal fade: anchored positions tweened through a setter, both at once.
  struct Shutter {
    Vec2 anchored;
  } left{{-780, 0}}, right{{780, 0}};
  Sequence close = tween::NewSequence();
  close.Append(tween::To(a, [&] { return left.anchored; }, [&](Vec2 v) { left.anchored = v; }, Vec2(0, 0), 0.2f)
                   .SetEase(Ease::Linear))
      .Join(tween::Value(b, Vec2(780, 0), Vec2(0, 0), 0.2f, [&](Vec2 v) { right.anchored = v; }).SetEase(Ease::Linear));
  ctx.RunFrame(kDt);
  EXPECT_NEAR(left.anchored.x, -390, 1e-2);
  EXPECT_NEAR(right.anchored.x, 390, 1e-2);
  ctx.RunFrame(kDt);
  EXPECT_EQ(left.anchored, Vec2(0, 0));
  EXPECT_EQ(right.anchored, Vec2(0, 0));
}

TEST_F(TweenTest, CurveEasingFollowsTheKeysIncludingOvershoot) {
  // The pay-pad flight: from height y0 to 0, key 1 rewritten to -0.5 / y0, so the item rises
  // 0.5 above its start at key 1's time before it drops.
  const float y0 = 2;
  AnimationCurve arc({{0, 0}, {0.5f, 0}, {1, 1}});
  Keyframe k = arc[1];
  k.value = -0.5f / y0;
  arc.MoveKey(1, k);
  a.transform().localPosition.y = y0;
  tween::LocalMoveY(a.transform(), 0, 1.f).SetEase(AnimationCurve(arc.keys));
  Frames(5);
  EXPECT_NEAR(a.transform().localPosition.y, y0 + 0.5f, 1e-4);
  Frames(5);
  EXPECT_NEAR(a.transform().localPosition.y, 0, 1e-5);

  // A curve eases over its own key times: keys from 0 to 2 s still span the whole tween.
  float got = -1;
  tween::Value(0.f, 8.f, 1.f, [&](float x) { got = x; }).SetEase(AnimationCurve::Linear(0, 0, 2, 1));
  Frames(5);
  EXPECT_NEAR(got, 4, 1e-4);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  struct Run {
    float value = -1;
    int completions = 0;
    Tween t;
  };
  Run keep, finish;
  for (Run* r : {&keep, &finish})
    r->t = tween::Value(0.f, 10.f, 1.f, [r](float v) { r->value = v; })
               .SetEase(Ease::Linear)
               .OnComplete([r] { ++r->completions; });
  Frames(2);
  keep.t.Kill();
  finish.t.Kill(true);
  EXPECT_NEAR(keep.value, 2, 1e-4);
  EXPECT_EQ(keep.completions, 0);
  EXPECT_NEAR(finish.value, 10, 1e-6);
  EXPECT_EQ(finish.completions, 1);
  EXPECT_FALSE(keep.t.IsActive());
  EXPECT_FALSE(finish.t.IsActive());
  Frames(12);
  EXPECT_NEAR(keep.value, 2, 1e-4);
  EXPECT_EQ(finish.completions, 1);
  finish.t.Kill(true);  // a second kill of a finished tween does nothing
  EXPECT_EQ(finish.completions, 1);
}

TEST_F(TweenTest, KillTweensOfTargetTakesTransformAndValueTweensOnly) {
  int completed = 0;
  Tween move = tween::LocalMove(a.transform(), Vec3(1), 1.f).OnComplete([&] { ++completed; });
  Tween fill = tween::Value(a, 0.f, 1.f, 1.f, [](float) {}).OnComplete([&] { ++completed; });
  Tween other = tween::LocalMove(b.transform(), Vec3(1), 1.f);
  Tween unbound = tween::Value(0.f, 1.f, 1.f, [](float) {});
  ctx.RunFrame(kDt);
  tween::KillTweensOf(a);  // the object: its transform's tweens too
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fill.IsActive());
  EXPECT_TRUE(other.IsActive());
  EXPECT_TRUE(unbound.IsActive());
  EXPECT_EQ(completed, 0);

  Tween again = tween::Scale(b.transform(), 2.f, 1.f).OnComplete([&] { ++completed; });
  tween::KillTweensOf(b.transform(), true);
  EXPECT_EQ(completed, 1);
  EXPECT_NEAR(b.transform().localScale.x, 2, 1e-6);
  EXPECT_NEAR(b.transform().localPosition.x, 1, 1e-6);
  EXPECT_FALSE(again.IsActive());
}

TEST_F(TweenTest, StaleHandleNeverReachesTheTweenThatReusesItsSlot) {
  Tween first = tween::Value(0.f, 1.f, 0.1f, [](float) {});
  Frames(2);  // finished and swept: its slot is free
  EXPECT_FALSE(first.IsActive());
  float v = 0;
  Tween second = tween::Value(0.f, 1.f, 1.f, [&](float x) { v = x; });
  first.Kill();
  first.SetDelay(5).OnComplete([] { FAIL() << "a stale handle changed another tween"; });
  EXPECT_TRUE(second.IsActive());
  Frames(10);
  EXPECT_NEAR(v, 1, 1e-6);
  EXPECT_EQ(first.duration(), 0.f);
  EXPECT_FALSE(Tween().IsActive());
  Tween().Kill(true);  // none: nothing happens
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensSafely) {
  int updates = 0, completions = 0;
  Tween self;
  self = tween::Value(0.f, 1.f, 1.f, [](float) {})
             .OnUpdate([&] {
               if (++updates == 2) self.Kill(true);  // completes from inside its own update
             })
             .OnComplete([&] {
               ++completions;
               // A new tween on the same target from the completion callback runs next frame.
               tween::LocalMoveX(a.transform(), 3, 0.1f).SetEase(Ease::Linear);
             });
  Frames(2);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(a.transform().localPosition.x, 0);
  ctx.RunFrame(kDt);
  EXPECT_NEAR(a.transform().localPosition.x, 3, 1e-6);
}

TEST_F(TweenTest, SequenceRunsItemsInTimelineOrder) {
  std::vector<std::string> log;
  auto note = [&](const char* what) { return [&, what] { log.push_back(what + std::string("@") + std::to_string(frame())); }; };
  GameObject& c = ctx.scene().CreateObject("C");
  Sequence seq = tween::NewSequence();
  seq.Append(tween::LocalMoveX(a.transform(), 1, 0.2f).SetEase(Ease::Linear).OnComplete(note("a")))
      .Join(tween::LocalMoveX(b.transform(), 1, 0.4f).SetEase(Ease::Linear).OnComplete(note("b")))
      .AppendCallback(note("cb1"))
      .AppendInterval(0.2f)
      .AppendCallback(note("cb2"))
      .Insert(0.1f, tween::LocalMoveX(c.transform(), 1, 0.1f).SetEase(Ease::Linear).OnComplete(note("c")))
      .OnComplete(note("seq"));
  EXPECT_NEAR(seq.duration(), 0.6f, 1e-6);
  ctx.RunFrame(kDt);
  EXPECT_NEAR(a.transform().localPosition.x, 0.5f, 1e-4);   // appended first
  EXPECT_NEAR(b.transform().localPosition.x, 0.25f, 1e-4);  // joined: same start
  EXPECT_NEAR(c.transform().localPosition.x, 0, 1e-6);      // inserted at 0.1: just started
  Frames(5);
  const std::vector<std::string> expected = {"a@2", "c@2", "b@4", "cb1@4", "cb2@6", "seq@6"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, NestedTweensBelongToTheirSequence) {
  ExpectError announced0("a tween can join one sequence only");
  ExpectError announced1("items can be added only before the sequence starts");
  ExpectError announced2("a tween inside a sequence is controlled by its sequence");
  ctx.log().StartCapture();
  Tween inner = tween::LocalMoveX(a.transform(), 2, 0.2f).SetEase(Ease::Linear);
  Sequence seq = tween::NewSequence();
  seq.Append(inner);
  seq.Append(inner);  // a tween joins one sequence only
  EXPECT_TRUE(ctx.log().Contains("one sequence only"));
  inner.Kill();  // refused: the sequence runs it
  EXPECT_TRUE(inner.IsActive());
  ctx.RunFrame(kDt);
  seq.AppendInterval(1);  // too late once it runs
  EXPECT_NEAR(seq.duration(), 0.2f, 1e-6);
  seq.Kill();
  EXPECT_FALSE(inner.IsActive());
  EXPECT_NEAR(a.transform().localPosition.x, 1, 1e-4);
}

TEST_F(TweenTest, KillingASequenceWithCompleteRunsWhatIsLeftInOrder) {
  std::vector<std::string> log;
  Sequence seq = tween::NewSequence();
  seq.AppendCallback([&] { log.push_back("first"); })
      .Append(tween::LocalMoveY(a.transform(), 4, 1.f).OnComplete([&] { log.push_back("move"); }))
      .AppendInterval(1)
      .AppendCallback([&] { log.push_back("last"); })
      .OnComplete([&] { log.push_back("done"); });
  ctx.RunFrame(kDt);
  seq.Kill(true);
  const std::vector<std::string> expected = {"first", "move", "last", "done"};
  EXPECT_EQ(log, expected);
  EXPECT_NEAR(a.transform().localPosition.y, 4, 1e-6);
}

TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensOnly) {
  ctx.time().timeScale = 0;
  tween::LocalMoveX(a.transform(), 1, 0.5f).SetEase(Ease::Linear);
  tween::LocalMoveY(a.transform(), 1, 0.5f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  // The payment pattern: calls 0.1 s apart in a sequence that ignores the time scale.
  int paid = 0;
  Sequence pay = tween::NewSequence();
  for (int i = 0; i < 3; ++i) pay.AppendInterval(0.1f).AppendCallback([&] { ++paid; });
  pay.SetIgnoreTimeScale();
  Frames(5);
  EXPECT_EQ(a.transform().localPosition.x, 0);
  EXPECT_NEAR(a.transform().localPosition.y, 1, 1e-6);
  EXPECT_EQ(paid, 3);
  ctx.time().timeScale = 1;
  Frames(5);
  EXPECT_NEAR(a.transform().localPosition.x, 1, 1e-6);
}

}  // namespace
