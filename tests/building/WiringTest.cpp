// Content-wired activation callbacks and the navigation baker's own surface list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/DefaultActivator.h"
#include "building/NavigationBaker.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/view/ParticleEffect.h"
#include "support/ClubContent.h"

namespace {
using Action = DefaultActivator::Call::Action;
}  // namespace

// The listener judges the order by state: it notes "after wiring" if the lamp is already on and
// the sign already off when it runs. The single entry in the list also shows that it ran just
// once.
TEST(DefaultActivator, RunsItsWiredCallbacksInOrderThenCodeListeners) {
  Context ctx;
  ctx.log().StartCapture();
  Scene& s = ctx.scene();
  // The lamp starts inactive and the sign active, so Show and Hide each have a state to change.
  GameObject& lamp = s.CreateObject("Lamp", nullptr, false);
  GameObject& sign = s.CreateObject("Sign");
  auto& burst = s.CreateObject("Burst").AddComponent<ParticleEffect>();
  auto& inner = s.CreateObject("Inner").AddComponent<DefaultActivator>();
  int innerRuns = 0;
  inner.OnActivated.Subscribe([&] { ++innerRuns; });
  auto& act = s.CreateObject("Building").AddComponent<DefaultActivator>();
  act.events = {{&lamp, Action::Show}, {&sign, Action::Hide}, {&burst.gameObject(), Action::PlayEffect},
                {&inner.gameObject(), Action::Activate}};
  std::vector<std::string> order;
  act.OnActivated.Subscribe([&] { order.push_back(lamp.activeSelf() && !sign.activeSelf() ? "after wiring" : "before"); });
  EXPECT_TRUE(ClubContent::Problems(act).empty());
  act.Activate();
  EXPECT_TRUE(lamp.activeSelf());
  EXPECT_FALSE(sign.activeSelf());
  EXPECT_EQ(burst.playCount(), 1u);
  EXPECT_EQ(innerRuns, 1);
  EXPECT_EQ(order, std::vector<std::string>{"after wiring"});
}

// Activating A runs B through its wired callback, and B's callback leads back to A while A is
// still running. The total of 2 means that this second entry into A raises nothing more; without
// such a stop the pair would call each other without end.
TEST(DefaultActivator, TwoActivatorsWiredToEachOtherRunOnceEach) {
  Context ctx;
  ctx.log().StartCapture();
  Scene& s = ctx.scene();
  auto& a = s.CreateObject("A").AddComponent<DefaultActivator>();
  auto& b = s.CreateObject("B").AddComponent<DefaultActivator>();
  a.events = {{&b.gameObject(), Action::Activate}};
  b.events = {{&a.gameObject(), Action::Activate}};
  int runs = 0;
  a.OnActivated.Subscribe([&] { ++runs; });
  b.OnActivated.Subscribe([&] { ++runs; });
  a.Activate();
  EXPECT_EQ(runs, 2);
}

TEST(DefaultActivator, ContentRulesNameTheBadCallback) {
  Context ctx;
  Scene& s = ctx.scene();
  GameObject& plain = s.CreateObject("Plain");
  auto& act = s.CreateObject("Building").AddComponent<DefaultActivator>();
  // Each entry breaks a different rule: no target, an effect on an object without a
  // ParticleEffect, and an activator that activates its own object. The problems are expected in
  // the order of the entries.
  act.events = {{nullptr, Action::Show}, {&plain, Action::PlayEffect}, {&act.gameObject(), Action::Activate}};
  auto problems = ClubContent::Problems(act);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("/events/0/target"), std::string::npos);
  EXPECT_NE(problems[1].find("ParticleEffect"), std::string::npos);
  EXPECT_NE(problems[2].find("itself"), std::string::npos);
}

TEST(NavigationBaker, BuildsFromItsListedSurfacesOnly) {
  Context ctx;
  ctx.log().StartCapture();
  Scene& s = ctx.scene();
  auto surface = [&](const char* name, float x) -> NavMeshSurface& {
    GameObject& o = s.CreateObject(name);
    o.transform().localPosition = Vec3(x, 0, 0);
    auto& n = o.AddComponent<NavMeshSurface>();
    n.size = Vec3(10, 0, 10);
    return n;
  };
  // The two surfaces are 10 units wide and 40 apart, so a sample that reaches 1 unit around one
  // cannot land on the other.
  NavMeshSurface& listed = surface("Club", 0);
  surface("Backstage", 40);
  // The baker's object stays inactive until its list is filled, because an empty list means every
  // surface.
  GameObject& bakerObj = s.CreateObject("Baker", nullptr, false);
  auto& baker = bakerObj.AddComponent<NavigationBaker>();
  baker.surfaces = {&listed};
  bakerObj.SetActive(true);
  baker.UpdateNav();
  Vec3 hit;
  EXPECT_TRUE(ctx.navigation().SamplePosition(Vec3(0, 0, 0), 1, hit));
  // The same point is sampled again after the list is cleared, which shows that this miss comes
  // from the list and not from the spot.
  EXPECT_FALSE(ctx.navigation().SamplePosition(Vec3(40, 0, 0), 1, hit));
  // A baker that lists none takes every surface.
  baker.surfaces.clear();
  baker.UpdateNav();
  EXPECT_TRUE(ctx.navigation().SamplePosition(Vec3(40, 0, 0), 1, hit));
}
