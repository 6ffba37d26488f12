#include "building/PadClub.h"
#include "collectables/CollectPoint.h"
#include "platform/base/Time.h"
#include "production/BarController.h"
#include "production/BartenderController.h"

namespace {

using State = BartenderController::BartenderState;

// A bar built after the club's first frame: counter, bartender and its two places.
struct Bar {
  Bar(padclub::Club& club, float moveSpeed, float productionDuration, int counterSize) : club(club) {
    Scene& s = club.ctx.scene();
    s.BeginBatch();
    GameObject& root = s.CreateObject("Bar");
    GameObject& counterObj = s.CreateObject("Counter", &root.transform());
    counter = &counterObj.AddComponent<CollectPoint>();
    counter->collectableType = CollectableType::Beer;
    counter->maxSize = counterSize;
    counter->stackPoint = &s.CreateObject("Stack", &counterObj.transform()).transform();
    Transform& stackPoint = s.CreateObject("StackPoint", &root.transform()).transform();
    stackPoint.localPosition = Vec3(0, 0, 1);
    Transform& producePoint = s.CreateObject("ProducePoint", &root.transform()).transform();
    producePoint.localPosition = Vec3(0, 0, -2);
    producePoint.SetLocalEulerAngles(Vec3(0, 180, 0));
    GameObject& man = s.CreateObject("Bartender", &root.transform());
    bartender = &man.AddComponent<BartenderController>();
    bartender->moveSpeed = moveSpeed;
    bartender->productionDuration = productionDuration;
    bartender->produceItem = CollectableType::Beer;
    bartender->collectPoint = counter;
    bartender->holdPoint = &s.CreateObject("Hand", &man.transform()).transform();
    bartender->stackPoint = &stackPoint;
    bartender->producePoint = &producePoint;
    bar = &root.AddComponent<BarController>();
    bar->bartenderController = bartender;
    bar->collectPoint = counter;
    s.EndBatch();
    start = club.ctx.time().time;
  }
  // Runs frames until the counter holds `count` drinks; the seconds since the bar appeared.
  double UntilCount(int count, float limit = 20) {
    while (counter->Count() < count && club.ctx.time().time - start < limit) club.Frame();
    return club.ctx.time().time - start;
  }

  padclub::Club& club;
  CollectPoint* counter = nullptr;
  BartenderController* bartender = nullptr;
  BarController* bar = nullptr;
  double start = 0;
};

// Frame-sized rounding of each chained wait; the cycle must not drift further.
constexpr double kSlack = 5 / 60.0;

}  // namespace

TEST(Bartender, CycleTiming) {
  padclub::Club club(padclub::Options{});
  Bar bar(club, 2, 1.5f, 6);
  EXPECT_FLOAT_EQ(bar.bartender->transform().localPosition.z, 1.f);  // starts at the counter
  double first = bar.UntilCount(1);
  EXPECT_NEAR(first, 4.5, kSlack);
  EXPECT_EQ(bar.bartender->bartenderState, State::Idle);
  double second = bar.UntilCount(2);
  EXPECT_NEAR(second - first, 3.0, kSlack);
  double third = bar.UntilCount(3);
  EXPECT_NEAR(third - second, 3.0, kSlack);
}

TEST(Bartender, WaitsAtAFullCounterUntilADrinkIsTakenOrTheCounterGrows) {
  for (bool grow : {false, true}) {
    SCOPED_TRACE(grow ? "counter grows" : "drink taken");
    padclub::Club club(padclub::Options{});
    Bar bar(club, 2, 1.5f, 1);
    bar.UntilCount(1);
    club.Seconds(4);  // the next drink has arrived and found no room
    ASSERT_TRUE(bar.bartender->isWaitingForSpace());
    EXPECT_EQ(bar.bartender->bartenderState, State::Idle);
    Collectable* held = bar.bartender->heldDrink();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->IsColliderEnabled());
    EXPECT_EQ(bar.counter->Count(), 1);
    if (grow) {
      bar.bar->UpdateStackSize(1);
      EXPECT_EQ(bar.counter->maxSize, 2);
      EXPECT_EQ(bar.counter->Count(), 2);
    } else {
      Collectable* taken = bar.bar->GetDrink();
      ASSERT_NE(taken, nullptr);
      EXPECT_NE(taken, held);
      EXPECT_EQ(bar.counter->Count(), 1);  // the held drink went down at once
    }
    EXPECT_FALSE(bar.bartender->isWaitingForSpace());
    EXPECT_EQ(bar.bartender->heldDrink(), nullptr);
    club.Seconds(0.45f);
    EXPECT_EQ(bar.bartender->bartenderState, State::Idle);
    club.Seconds(0.1f);
    EXPECT_EQ(bar.bartender->bartenderState, State::Move);
  }
}

// The counter's stack keeps the room it took with its building: the limits its upgrade can
// raise it to, and the drink a waiting bartender puts down while the one taken is still
// under the counter.
TEST(Bar, CounterKeepsItsRoomPastRaisedLimitsAndADrinkTakenOff) {
  padclub::Club club(padclub::Options{});
  Bar bar(club, 2, 0.2f, 2);
  bar.counter->ReserveRaises(2);
  const Transform& stack = *bar.counter->stackPoint.Get();
  const auto* room = stack.children().data();
  bar.bar->UpdateStackSize(2);
  ASSERT_EQ(bar.counter->maxSize, 4);
  bar.UntilCount(4);
  ASSERT_EQ(bar.counter->Count(), 4);
  club.Seconds(3);  // the next drink waits in the bartender's hand
  ASSERT_TRUE(bar.bartender->isWaitingForSpace());
  Collectable* taken = bar.bar->GetDrink();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(bar.counter->Count(), 4);               // the waiting drink went down at once
  EXPECT_EQ(stack.childCount(), 5u);                // while the taken one is still there
  EXPECT_EQ(stack.children().data(), room);         // in the room made at the start
}

TEST(Bar, GetDrinkOnAnEmptyCounterGivesNone) {
  padclub::Club club(padclub::Options{});
  Bar bar(club, 2, 1.5f, 3);
  EXPECT_EQ(bar.bar->GetDrink(), nullptr);
}

TEST(Bar, ProductionSpeedLevels) {
  struct Case {
    int level;
    float duration;
  } cases[] = {{0, 2.f}, {1, 1.9f}, {3, 1.7f}, {10, 1.f}, {19, 0.1f}, {20, 0.05f}, {40, 0.05f}, {-3, 2.f}};
  padclub::Club club(padclub::Options{});
  Bar bar(club, 2, 2.f, 3);
  for (const Case& c : cases) {
    bar.bar->UpdateProductionSpeed(c.level);
    EXPECT_NEAR(bar.bartender->productionDuration, c.duration, 1e-5f) << "level " << c.level;
  }
}

// The speed change applies from the next drink on.
TEST(Bar, FasterProductionShortensTheNextCycle) {
  padclub::Club club(padclub::Options{});
  Bar bar(club, 2, 2.f, 6);
  double first = bar.UntilCount(1);
  bar.bar->UpdateProductionSpeed(10);  // 2.0 s -> 1.0 s
  double second = bar.UntilCount(2);
  EXPECT_NEAR(second - first, 0.5 + 0.5 + 1.0 + 0.5, kSlack);
}
