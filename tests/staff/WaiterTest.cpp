// Waiters: walking and arrival, a drink's round from counter to customer, what happens when
// somebody else serves first or the customer leaves, racing waiters, token waiters, content
// faults met at run time, a restored carried item, and the idle-animation picker.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

#include "StaffFixture.h"
#include "support/ExpectError.h"
#include "staff/RandomAnim.h"

using staff::StaffClub;
using State = WaiterController::WaiterState;
constexpr auto Beer = CollectableType::Beer;
constexpr auto Cocktail = CollectableType::Cocktail;
constexpr auto Chip = CollectableType::GameRoomTicket;

// ---- walking ----

TEST(WaiterMove, SpeedLevelScalesTheAuthoredSpeed) {
  // A level adds a tenth of the authored speed, so 3.5 at level 2 gives 3.5 * 1.2 = 4.2 and 4 at
  // level 10 doubles to 8. Level 0 leaves the speed as authored.
  struct Case { float authored; int level; float expected; };
  for (Case c : {Case{3.5f, 2, 4.2f}, Case{3.5f, 0, 3.5f}, Case{2.f, 5, 3.f}, Case{4.f, 10, 8.f}})
    EXPECT_NEAR(WaiterMoveController::SpeedFor(c.authored, c.level), c.expected, 1e-5f) << c.authored << " level " << c.level;

  StaffClub club;
  WaiterController& w = club.Waiter("Walker", Vec3(-12, 0, 0), 3.5f);
  WaiterMoveController& move = *w.waiterMoveController;
  EXPECT_FLOAT_EQ(move.speed, 3.5f);  // the authored speed, taken on creation
  // Compounding would give 3.5 * 1.2 * 1.2 = 5.04, which the measured speed at the end of the test
  // would show.
  move.UpdateMoveSpeed(2);
  move.UpdateMoveSpeed(2);  // levels apply to the authored speed, never compound
  GameObject& far = club.ctx.scene().CreateObject("Far");
  far.transform().localPosition = Vec3(14, 0, 1);
  bool arrived = false;
  move.StartMove(far.transform(), [&] { arrived = true; });
  float fastest = 0;
  // The straight walk is about 26 units, some 6.2 seconds at 4.2 units a second, so a limit of 600
  // frames (10 seconds) leaves room for starting and stopping.
  for (int i = 0; i < 600 && !arrived; ++i) {
    Vec3 before = w.transform().position();
    club.Frame();
    // Distance covered in one frame times 60 gives units per second. The peak is kept, not the
    // average, so slow frames at either end of the walk do not lower it.
    fastest = std::max(fastest, glm::length(w.transform().position() - before) * 60.f);
  }
  EXPECT_TRUE(arrived);
  EXPECT_NEAR(fastest, 4.2f, 0.05f);
}

TEST(WaiterMove, StopsWithinHalfAUnitOfThePointLeftOfItsTargetWithoutTurning) {
  StaffClub club;
  WaiterController& w = club.Waiter("Walker", Vec3(0, 0, 0));
  WaiterMoveController& move = *w.waiterMoveController;
  GameObject& target = club.ctx.scene().CreateObject("Target");
  // One waiter and one target serve all three cases. Turning the target moves the point to reach:
  // with no yaw its right is +X, so the stand point is (4, 0, 5), and other yaws swing it around
  // the target.
  for (float yaw : {0.f, 90.f, 225.f}) {
    target.transform().localPosition = Vec3(5, 0, 5);
    target.transform().localRotation = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
    Vec3 stand = target.transform().position() - target.transform().right();
    int calls = 0;
    move.StartMove(target.transform(), [&] { ++calls; });
    Quat facing = w.transform().rotation();
    // The condition stores the rotation each time it is polled, so facing ends up as the rotation
    // at the moment the arrival call was seen.
    club.Until([&] { facing = w.transform().rotation(); return calls > 0; });
    // The extra second gives a repeated arrival call or a late turn time to show up before the
    // checks below.
    club.Seconds(1);
    EXPECT_EQ(calls, 1) << yaw;
    Vec3 at = w.transform().position();
    // Only the distance on the ground plane counts; a difference in height is ignored.
    EXPECT_LT(std::hypot(at.x - stand.x, at.z - stand.z), 0.5f) << yaw;
    EXPECT_FALSE(move.isMoveState());
    // No turn to the target's facing once there.
    EXPECT_NEAR(std::abs(glm::dot(w.transform().rotation(), facing)), 1.f, 1e-3f) << yaw;
    // Walk away for the next case.
    move.StartMove(Vec3(-4, 0, -4), nullptr);
    // This walk was started with a null callback, so its end has to be read from isMoveState.
    club.Until([&] { return !move.isMoveState(); });
  }
}

// ---- a drink's round ----

TEST(DrinkWaiter, FetchesFromTheCounterAndServesWaitingCustomersInOrder) {
  StaffClub club;
  CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
  WaiterController& w = club.Waiter("Waiter", Vec3(0, 0, 0));
  club.Stock(counter, 2);
  CustomerController& first = club.Wanting(Beer, Vec3(6, 0, 6));
  // A frame between the two requests lets the waiter take the first customer before the second one
  // exists, which fixes the order the later checks rely on.
  club.Frame();
  CustomerController& second = club.Wanting(Beer, Vec3(6, 0, -2));
  club.Frame();
  EXPECT_EQ(w.controller.Get(), &first);
  EXPECT_EQ(w.waiterState, State::GotoDrink);
  // Until returns the time it took, and a negative value means the condition was not met, hence
  // the comparison with 0 here and in the tests below.
  ASSERT_GE(club.Until([&] { return w.waiterCarry->CarriedCount() == 1; }), 0);
  EXPECT_EQ(w.waiterState, State::GoToCustomer);
  EXPECT_EQ(w.carried->placedOn, CollectableHolder::Waiter);
  EXPECT_TRUE(w.waiterAnimationController->animator->GetBool("Carry"));

  // Until stops as soon as the demand is gone, which catches the short Serving state before the
  // waiter goes back to Waiting.
  ASSERT_GE(club.Until([&] { return !club.Wants(first); }), 0);
  EXPECT_EQ(w.waiterState, State::Serving);
  EXPECT_EQ(w.delivered(), 1);
  EXPECT_EQ(w.waiterCarry->CarriedCount(), 0);
  EXPECT_FLOAT_EQ(w.waiterAnimationController->animator->GetFloat("MoveSpeed"), 0);
  EXPECT_TRUE(club.Wants(second));
  // The next customer is taken one second after the hand-over, not before.
  club.Seconds(0.9f);
  // The waiter is already in Waiting but still counts as on a mission during the pause, so the
  // state alone does not say that it is free. The 0.9 and 0.2 second steps bracket the one-second
  // mark.
  EXPECT_TRUE(w.isInMission);
  EXPECT_EQ(w.waiterState, State::Waiting);
  club.Seconds(0.2f);
  EXPECT_EQ(w.controller.Get(), &second);
  EXPECT_EQ(w.waiterState, State::GotoDrink);
  ASSERT_GE(club.Until([&] { return !club.Wants(second); }), 0);
  EXPECT_EQ(w.delivered(), 2);
  EXPECT_TRUE(club.Accounted(Beer, {&w}));
}

TEST(DrinkWaiter, WaitsAtAnEmptyCounterAndLeavesHalfASecondAfterTheRetryThatFindsADrink) {
  StaffClub club;
  CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
  WaiterController& w = club.Waiter("Waiter", Vec3(-4, 0, 4));
  club.Wanting(Beer, Vec3(6, 0, 6));
  // The state stays GotoDrink both while walking to the counter and while standing at it, so
  // waitingAtSource is what tells the two apart.
  ASSERT_GE(club.Until([&] { return w.waitingAtSource(); }), 0);
  club.Seconds(2);  // four empty retries: still there, still waiting
  EXPECT_EQ(w.waiterState, State::GotoDrink);
  EXPECT_TRUE(w.waitingAtSource());
  club.Stock(counter);
  float taken = club.Until([&] { return w.waiterCarry->CarriedCount() == 1; });
  EXPECT_GE(taken, 0);
  // The two frames added to the half second are slack for the frame in which the drink is stocked
  // and the one in which it is noticed.
  EXPECT_LE(taken, 0.5f + 2 / 60.f);  // the next retry, at most half a second away
  EXPECT_EQ(w.waiterState, State::GoToCustomer);
  // It sets off half a second after taking the drink.
  club.Seconds(0.4f);
  // The state has been GoToCustomer since the pick-up, yet the walk has not begun. Checks at 0.4
  // and 0.6 seconds bracket the half-second delay.
  EXPECT_FALSE(w.waiterMoveController->isMoveState());
  club.Seconds(0.2f);
  EXPECT_TRUE(w.waiterMoveController->isMoveState());
}

TEST(DrinkWaiter, ServedFirstByThePlayer) {
  struct Case { const char* name; bool another; };
  for (Case c : {Case{"another customer wants it", true}, Case{"nobody wants it", false}}) {
    SCOPED_TRACE(c.name);
    StaffClub club;
    CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
    WaiterController& w = club.Waiter("Waiter", Vec3(-4, 0, 4));
    club.Stock(counter);
    CustomerController& mine = club.Wanting(Beer, Vec3(8, 0, 8));
    // Both conditions are needed: the state changes at the pick-up, but the waiter stands still
    // for another half second. Waiting for movement too makes the player's hand-over fall in the
    // middle of the walk.
    ASSERT_GE(club.Until([&] { return w.waiterState == State::GoToCustomer && w.waiterMoveController->isMoveState(); }), 0);
    CustomerController* other = c.another ? &club.Wanting(Cocktail, Vec3(8, 0, -6)) : nullptr;
    if (other) {  // one more beer lover, asking for a cocktail and a beer
      // The beer comes second in this customer's list, so the waiter finds it only by looking
      // through all the requested items, not just the first.
      other->customerDemandController->requestedItems->push_back({Beer, 1});
    }
    // This pointer follows the one beer after it leaves the waiter's hands, to show that the same
    // item ends up with the other customer or back in its pool.
    Collectable* beer = w.carried.Get();
    // The test runs no frame between this call and the checks that follow, so the waiter has to
    // switch customers or stop walking as part of the hand-over itself.
    ASSERT_TRUE(club.Hand(mine, Beer));  // the player's beer arrives first
    if (c.another) {
      EXPECT_EQ(w.controller.Get(), other);
      ASSERT_GE(club.Until([&] { return w.delivered() == 1; }), 0);
      EXPECT_EQ(beer->placedOn, CollectableHolder::Drinking);
      EXPECT_EQ(w.thrownAway(), 0);
    } else {
      EXPECT_FALSE(w.waiterMoveController->isMoveState());  // stops at once
      EXPECT_EQ(w.tries(), 1);
      // The next look comes half a second after the failed one, and 0.55 seconds takes the test
      // just past it.
      club.Seconds(0.55f);  // looks again, finds nobody, and heads for the trash can
      EXPECT_EQ(w.waiterState, State::GotoTrash);
      ASSERT_GE(club.Until([&] { return w.thrownAway() == 1; }), 0);
      EXPECT_FALSE(w.isInMission);
      EXPECT_EQ(w.delivered(), 0);
      club.Seconds(1);
      // The pools are indexed by the numeric value of the collectable type. The second before this
      // check gives the thrown beer time to get back to its pool.
      EXPECT_TRUE(club.pools[int(Beer)]->IsIdle(*beer));
    }
    EXPECT_TRUE(club.Accounted(Beer, {&w}));
  }
}

TEST(DrinkWaiter, DemandFulfilledWhileWalkingToTheBar) {
  struct Case { const char* name; bool another; };
  for (Case c : {Case{"another customer waits", true}, Case{"nobody waits", false}}) {
    SCOPED_TRACE(c.name);
    StaffClub club;
    CollectPoint& counter = club.Bar(Beer, Vec3(-8, 0, 8));
    // The waiter starts about 22.6 units from the bar, so it is still on its way when its customer
    // is served. The counter is also left empty, so it cannot be holding a drink by then.
    WaiterController& w = club.Waiter("Waiter", Vec3(8, 0, -8));
    CustomerController& mine = club.Wanting(Beer, Vec3(6, 0, 6));
    club.Frame();
    ASSERT_EQ(w.waiterState, State::GotoDrink);
    CustomerController* other = c.another ? &club.Wanting(Beer, Vec3(-6, 0, -4)) : nullptr;
    club.Frame();
    ASSERT_TRUE(club.Hand(mine, Beer));
    if (c.another) {
      EXPECT_EQ(w.controller.Get(), other);
      EXPECT_EQ(w.waiterState, State::GotoDrink);
      // Stock arrives only after the switch, so the beer delivered below is fetched for the new
      // customer on the same trip to the bar.
      club.Stock(counter);
      ASSERT_GE(club.Until([&] { return !club.Wants(*other); }), 0);
      EXPECT_EQ(w.delivered(), 1);
    } else {
      // This passes the half-second retry. The waiter then heads for the trash can even with empty
      // hands, and the mission ends there without raising the thrown-away count.
      club.Seconds(0.6f);
      EXPECT_EQ(w.waiterState, State::GotoTrash);
      ASSERT_GE(club.Until([&] { return !w.isInMission; }), 0);
      EXPECT_EQ(w.thrownAway(), 0);  // nothing to throw
      // From the trash can it takes the next customer.
      CustomerController& next = club.Wanting(Beer, Vec3(0, 0, 8));
      club.Stock(counter);
      ASSERT_GE(club.Until([&] { return !club.Wants(next); }), 0);
      EXPECT_EQ(w.delivered(), 1);
    }
  }
}

TEST(DrinkWaiter, TwoWaitersRacingForOneCustomerOneRefusedAndThrownAway) {
  StaffClub club;
  CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
  WaiterController& a = club.Waiter("WaiterA", Vec3(-3, 0, 2));
  WaiterController& b = club.Waiter("WaiterB", Vec3(-3, 0, 4));
  // Two beers and two customers give each waiter a drink of its own before the race begins.
  club.Stock(counter, 2);
  CustomerController& first = club.Wanting(Beer, Vec3(8, 0, 8));
  CustomerController& second = club.Wanting(Beer, Vec3(8, 0, -6));
  club.Frame();
  ASSERT_GE(club.Until([&] { return a.waiterCarry->CarriedCount() == 1 && b.waiterCarry->CarriedCount() == 1; }), 0);
  // The last customer appears only when both waiters already carry a beer, so neither of them
  // could have picked it earlier.
  CustomerController& last = club.Wanting(Beer, Vec3(10, 0, 1));
  // The player serves both taken customers: both waiters pick the one still waiting.
  ASSERT_TRUE(club.Hand(first, Beer));
  ASSERT_TRUE(club.Hand(second, Beer));
  // Taking a customer does not reserve it: two waiters may hold the same one, and the loser finds
  // out only when its drink is refused.
  EXPECT_EQ(a.controller.Get(), &last);
  EXPECT_EQ(b.controller.Get(), &last);
  // Either waiter may get there first, so the counts are summed. Of the two beers, one is
  // delivered and one thrown away, and both missions must be over before the totals are read.
  ASSERT_GE(club.Until([&] { return a.thrownAway() + b.thrownAway() == 1 && !a.isInMission && !b.isInMission; }), 0);
  EXPECT_EQ(a.delivered() + b.delivered(), 1);  // the surplus beer was refused
  EXPECT_FALSE(club.Wants(last));
  club.Seconds(1);
  EXPECT_TRUE(club.Accounted(Beer, {&a, &b}));
}

// ---- token waiters ----

TEST(ChipWaiter, FetchesFromItsMachineAndNeverThrowsATokenAway) {
  StaffClub club;
  GameTicketBase& machine = club.Machine<GameTicketBase>(Chip, 0.2f, 4);
  machine.Activate();
  // The lambda sets the customer kind during creation, so the waiter has it before it starts.
  ChipWaiter& w = club.Waiter<ChipWaiter>("ChipWaiter", Vec3(0, 0, 0), 6, [](ChipWaiter& c) {
    c.customerType = ChipWaiter::CustomerType::Chip;
  });
  CustomerController& mine = club.Wanting(Chip, Vec3(-6, 0, 6));
  ASSERT_GE(club.Until([&] { return w.waiterCarry->CarriedCount() == 1; }), 0);
  ASSERT_TRUE(club.Hand(mine, Chip));  // served first
  // A drink waiter in the same position heads for the trash can after about half a second, so five
  // seconds covers many looks.
  club.Seconds(5);  // it keeps looking, token in hand
  EXPECT_EQ(w.waiterCarry->CarriedCount(), 1);
  EXPECT_NE(w.waiterState, State::GotoTrash);
  EXPECT_EQ(w.thrownAway(), 0);
  CustomerController& later = club.Wanting(Chip, Vec3(6, 0, 6));
  // For a token the test reads haveTicket on the customer's demand to see that the hand-over is
  // complete.
  ASSERT_GE(club.Until([&] { return later.customerDemandController->haveTicket; }), 0);
  EXPECT_EQ(w.delivered(), 1);
  EXPECT_TRUE(club.Accounted(Chip, {&w}));
}

// ---- faults met at run time ----

TEST(WaiterFaults, ACustomerItCannotServeIsDroppedWithOneErrorLine) {
  struct Case { const char* name; bool chip; const char* logged; };
  for (Case c : {Case{"drink without a bar", false, "drinkBars has no bar for Cocktail"},
                 Case{"chip machine not built", true, "no chip machine is registered"}}) {
    SCOPED_TRACE(c.name);
    StaffClub club;
    CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
    club.Stock(counter);
    WaiterController* w = c.chip ? &club.Waiter<ChipWaiter>("W", Vec3(0, 0, 0))
                                 : &club.Waiter("W", Vec3(0, 0, 0));
    // The customer is created inside the block below but needed after it. A reference cannot be
    // bound later, so a pointer carries it out.
    CustomerController* strandedPtr = nullptr;
    {
      ExpectError dropped("drops customer");
      strandedPtr = &club.Wanting(c.chip ? Chip : Cocktail, Vec3(6, 0, 6));
      // Two frames give the waiter a second chance to pick the same customer. The count of one
      // error line below shows that it does not try again.
      club.Frame(2);
    }
    CustomerController& stranded = *strandedPtr;
    EXPECT_TRUE(club.Logged(c.logged));
    int errors = 0;
    for (const auto& l : club.ctx.log().captured()) errors += l.text.find("drops customer") != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(w->isInMission);
    EXPECT_EQ(w->waiterState, State::Waiting);
    EXPECT_TRUE(club.Wants(stranded));  // still there for the player
    // Only the drink case goes on, since its beer counter still works; the chip waiter has no
    // machine to fetch from.
    if (!c.chip) {  // and it goes on with the customers it can serve
      CustomerController& next = club.Wanting(Beer, Vec3(6, 0, -4));
      ASSERT_GE(club.Until([&] { return !club.Wants(next); }), 0);
    }
  }
}

TEST(WaiterFaults, ACustomerWhoLeavesWhileItsDrinkIsCarriedCountsAsServed) {
  struct Case { const char* name; bool earlyExit; };
  for (Case c : {Case{"back to the pool", false}, Case{"leaves early by an exit", true}}) {
    SCOPED_TRACE(c.name);
    StaffClub club;
    CollectPoint& counter = club.Bar(Beer, Vec3(-6, 0, 6));
    WaiterController& w = club.Waiter("Waiter", Vec3(-4, 0, 4));
    // A single beer is stocked, so the other customer can be served only with the one already
    // carried for the customer who left.
    club.Stock(counter);
    CustomerController& leaving = club.Wanting(Beer, Vec3(8, 0, 8));
    ASSERT_GE(club.Until([&] { return w.waiterCarry->CarriedCount() == 1; }), 0);
    CustomerController& other = club.Wanting(Beer, Vec3(8, 0, -6));
    {
      // Only the early exit logs an error, so the expectation is created for that case alone; the
      // optional keeps it alive until the end of the block.
      std::optional<ExpectError> told;
      if (c.earlyExit) told.emplace("closing time; leaving by an exit");
      if (c.earlyExit) leaving.LeaveByExit("closing time");
      else leaving.ReturnToPool();
      club.Frame();
    }
    EXPECT_EQ(w.controller.Get(), &other);
    ASSERT_GE(club.Until([&] { return !club.Wants(other); }), 0);
    // The departure frees the waiter for the next customer but is not counted as a delivery. The
    // one counted is the beer handed to the other customer.
    EXPECT_EQ(w.delivered(), 1);
    EXPECT_TRUE(club.Accounted(Beer, {&w}));
  }
}

TEST(WaiterRestart, ARestoredItemIsDeliveredOrThrownAwayNeverLeftInTheCarry) {
  struct Case { const char* name; bool chip; };
  for (Case c : {Case{"drink waiter: nobody wants it, thrown away", false}, Case{"chip waiter: kept until wanted", true}}) {
    SCOPED_TRACE(c.name);
    StaffClub club;
    CollectableType kind = c.chip ? Chip : Beer;
    Collectable* restored = nullptr;
    auto stock = [&](WaiterController& w) {  // as the carry's save brings it back, before Start
      restored = &club.Take(kind);
      w.waiterCarry->AddCollectable(*restored);
    };
    // The callback must take the concrete waiter type, so the chip case wraps stock in a lambda
    // taking a ChipWaiter, while the drink case passes it as a std::function.
    WaiterController* w = c.chip ? static_cast<WaiterController*>(&club.Waiter<ChipWaiter>("W", Vec3(0, 0, 0), 6,
                                       [&](ChipWaiter& x) { stock(x); }))
                                 : &club.Waiter("W", Vec3(0, 0, 0), 6, std::function<void(WaiterController&)>(stock));
    EXPECT_EQ(w->carried.Get(), restored);
    // A restored item puts the waiter on a mission at once, although no customer has asked for
    // anything yet.
    EXPECT_TRUE(w->isInMission);
    if (c.chip) {
      club.Seconds(3);
      EXPECT_EQ(w->waiterCarry->CarriedCount(), 1);
      CustomerController& wants = club.Wanting(Chip, Vec3(6, 0, 6));
      ASSERT_GE(club.Until([&] { return wants.customerDemandController->haveTicket; }), 0);
    } else {
      ASSERT_GE(club.Until([&] { return w->thrownAway() == 1; }), 0);
    }
    EXPECT_EQ(w->waiterCarry->CarriedCount(), 0);
    club.Seconds(1);
    EXPECT_TRUE(club.Accounted(kind, {w}));
  }
}

TEST(RandomAnim, EnteringItsStatePicksAWholeVariationBelowTheCount) {
  // A count of 1 can only give 0, while 3 must give 0, 1 and 2.
  for (int count : {1, 3}) {
    StaffClub club;
    Scene& s = club.ctx.scene();
    s.BeginBatch();
    GameObject& o = s.CreateObject("Figure");
    auto& pick = o.AddComponent<RandomAnim>();
    pick.blendName = "Variant";
    pick.animCount = count;
    auto& anim = o.AddComponent<Animator>();
    AnimatorParameter p;
    p.name = "Variant";
    anim.parameters.push_back(p);
    s.EndBatch();
    club.Frame();
    std::set<float> seen;
    AnimatorState state;
    state.name = "Idle";
    // With three equally likely values, the chance that 60 draws miss one of them is below one in
    // a billion, so the exact count checked below is dependable.
    for (int i = 0; i < 60; ++i) {
      pick.OnStateEnter(anim, state);
      float v = anim.GetFloat("Variant");
      EXPECT_EQ(v, std::floor(v));
      seen.insert(v);
    }
    // The set is sorted and holds whole numbers only. A size equal to the count, a lowest value of
    // 0 and a highest of count - 1 together prove that each variation came up.
    EXPECT_EQ(int(seen.size()), count);
    EXPECT_EQ(*seen.begin(), 0.f);
    EXPECT_EQ(*seen.rbegin(), float(count - 1));
  }
}
