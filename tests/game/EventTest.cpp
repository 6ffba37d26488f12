// Multicast events: changes made to the handler list while it is being raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Event.h"

namespace {

TEST(Event, ChangesDuringARaiseTakeEffectAsPromised) {
  Event<int> e;
  std::vector<std::string> calls;
  Event<int>::Id second = 0, late = 0;
  e.Subscribe([&](int n) {
    calls.push_back("first " + std::to_string(n));
    if (n == 1) {
      e.Unsubscribe(second);  // removed before its turn: not called
      late = e.Subscribe([&](int m) { calls.push_back("late " + std::to_string(m)); });  // next raise
    }
  });
  second = e.Subscribe([&](int n) { calls.push_back("second " + std::to_string(n)); });
  e.Subscribe([&](int n) {
    calls.push_back("third " + std::to_string(n));
    if (n == 1) e.Raise(2);  // a nested raise sees the list as it is now
  });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "first 2", "third 2", "late 2"}));
  EXPECT_EQ(e.Count(), 3u);

  calls.clear();
  EXPECT_TRUE(e.Unsubscribe(late));
  EXPECT_FALSE(e.Unsubscribe(late));
  e.Raise(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 3", "third 3"}));
}

// Room made ahead serves the next subscribers like any other: in order, each removable.
TEST(Event, ReservedRoomServesLaterSubscribersInOrder) {
  Event<int> e;
  std::vector<std::string> calls;
  e.Reserve(2);
  Event<int>::Id a = e.Subscribe([&](int n) { calls.push_back("a " + std::to_string(n)); });
  Event<int>::Id b = e.Subscribe([&](int n) { calls.push_back("b " + std::to_string(n)); });
  e.Subscribe([&](int n) { calls.push_back("c " + std::to_string(n)); });  // past the room
  EXPECT_NE(a, b);
  e.Raise(1);
  EXPECT_TRUE(e.Unsubscribe(b));
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "b 1", "c 1", "a 2", "c 2"}));
  EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, ClearDuringARaiseStopsTheRestAndLaterSubscribersWaitForTheNextRaise) {
  Event<> e;
  int after = 0, added = 0;
  e.Subscribe([&] {
    e.Clear();
    e.Subscribe([&] { ++added; });
  });
  e.Subscribe([&] { ++after; });
  e.Raise();
  EXPECT_EQ(after, 0);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(e.HasSubscribers());
  e.Raise();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(e.Count(), 1u);
}

}  // namespace
