// What the simulator saw the staff do, for the report: one entry per hired waiter, the
// items handed to customers by the player and by the waiters, and how earnings moved
// around the first hire.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SimWaiter {
  std::string name;
  std::string kind;  // "Drink", "Chip" or "Ticket"
  double hiredAt = 0;
  int64_t delivered = 0;
  int64_t thrownAway = 0;
  double busySeconds = 0;
  double idleSeconds = 0;
  double counterWaitSeconds = 0;
  double distance = 0;
  double longestIdleWithWorkSeconds = 0;
};

struct SimStaff {
  std::vector<SimWaiter> waiters;
  int64_t itemsByPlayer = 0;
  int64_t itemsByWaiters = 0;
  // Items served in the last 30 minutes of the run (the whole run when it is shorter).
  int64_t lateItemsByPlayer = 0;
  int64_t lateItemsByWaiters = 0;
  // Money earned per minute in the 5 minutes before and after the first waiter was hired
  // (negative: that window did not fit in the run).
  double firstHireAt = -1;
  double earnedPerMinuteBefore = -1;
  double earnedPerMinuteAfter = -1;
};
