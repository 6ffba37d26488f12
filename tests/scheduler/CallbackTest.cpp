// The scheduler's callback storage: captures of a few handles and values stay inside the
// callback (no heap), bigger ones fall back to the heap and are counted, and every capture
// is destroyed exactly once however the callback is moved, replaced or retired.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Context.h"
#include "platform/schedule/Callback.h"
#include "platform/schedule/Scheduler.h"
#include "platform/schedule/Sequence.h"
#include "platform/schedule/Tween.h"

namespace {

// A capture of `N` bytes that records its last value and counts live copies.
template <size_t N>
struct Payload {
  std::array<uint8_t, N - sizeof(std::shared_ptr<int>)> bytes{};
  std::shared_ptr<int> seen;  // use_count shows how many copies are alive
};

TEST(CallbackTest, SmallCapturesStayInlineBigOnesAreCountedAndAllRunOnce) {
  auto seen = std::make_shared<int>(0);
  Payload<40> small{{}, seen};
  small.bytes[0] = 7;
  Payload<200> big{{}, seen};
  big.bytes[0] = 9;
  static_assert(sizeof(Payload<40>) == 40);

  uint64_t before = Callback<void()>::heapFallbacks();
  Callback<void()> a = [small] { *small.seen += small.bytes[0]; };
  EXPECT_EQ(Callback<void()>::heapFallbacks(), before) << "a 40-byte capture went to the heap";
  Callback<void()> b = [big] { *big.seen += big.bytes[0] * 10; };
  EXPECT_EQ(Callback<void()>::heapFallbacks(), before + 1);
  EXPECT_EQ(seen.use_count(), 5);  // the originals and one copy in each callback

  // Moves hand the capture over: the source is empty, no copy is made or lost.
  Callback<void()> a2 = std::move(a);
  Callback<void()> b2;
  b2 = std::move(b);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(seen.use_count(), 5);
  a2();
  b2();
  EXPECT_EQ(*seen, 97);

  a2 = nullptr;  // releases its capture at once
  EXPECT_EQ(seen.use_count(), 4);
  b2 = [seen] { ++*seen; };  // replacing destroys the old (heap) capture
  EXPECT_EQ(seen.use_count(), 4);
}

TEST(CallbackTest, EmptyFunctionsAndNullGiveEmptyCallbacks) {
  std::function<void()> none;
  void (*nullFn)() = nullptr;
  EXPECT_FALSE(Callback<void()>(none));
  EXPECT_FALSE(Callback<void()>(nullFn));
  EXPECT_FALSE(Callback<void()>(nullptr));
  int got = 0;
  std::function<void(int)> set = [&got](int v) { got = v; };
  Callback<void(int)> c = set;  // a std::function is wrapped, still callable
  ASSERT_TRUE(c);
  c(5);
  EXPECT_EQ(got, 5);
  Callback<int(int)> twice = [](int v) { return v * 2; };
  EXPECT_EQ(twice(21), 42);
}

// What the scheduler and tweens are handed: a capture as big as the game's (handles, a
// mission pointer, a life counter) must be stored without a heap allocation, and released
// when the call is done.
TEST(CallbackTest, SchedulerAndTweensStoreGameSizedCapturesInline) {
  Context ctx;
  auto seen = std::make_shared<int>(0);
  Payload<40> capture{{}, seen};
  uint64_t before = Callback<void()>::heapFallbacks();
  ctx.scheduler().DelayedCall(0.1f, [capture] { ++*capture.seen; });
  tween::Value(0.f, 1.f, 0.1f, [capture](float) { ++*capture.seen; }).OnComplete([capture] { ++*capture.seen; });
  Sequence s = tween::NewSequence();
  s.AppendInterval(0.05f);
  s.AppendCallback([capture] { ++*capture.seen; });
  EXPECT_EQ(Callback<void()>::heapFallbacks(), before);
  EXPECT_EQ(seen.use_count(), 6);
  for (int i = 0; i < 4; ++i) ctx.RunFrame(0.1f);
  EXPECT_GE(*seen, 4);  // each ran (the value setter once or more)
  EXPECT_EQ(seen.use_count(), 2) << "a finished call or tween kept its capture";
}

}  // namespace
