// The club's own waiters: hired on their pads, uniformed bodies whose idle state picks a
// new variation each time it runs, and walking and carrying poses driven by the waiter.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/Log.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/view/Animator.h"
#include "staff/WaiterAnimationController.h"
#include "support/ClubContent.h"

TEST(StaffClub, AnIdleWaiterCyclesThroughItsIdleVariations) {
  Context ctx(ClubContent::Quiet());
  ASSERT_TRUE(ClubContent::Boot(ctx));
  GameObject* templ = ContentLoader::FindTemplate("Staff/DrinkWaiter");
  ASSERT_NE(templ, nullptr);
  GameObject& waiter = ctx.scene().Instantiate(*templ);
  auto* anim = waiter.GetComponent<WaiterAnimationController>();
  ASSERT_NE(anim, nullptr);
  Animator& body = *anim->animator;
  std::set<std::string> states;
  for (int i = 0; i < 60 * 60; ++i) {  // a minute with nobody to serve
    ctx.RunFrame(1 / 60.f);
    states.insert(body.currentStateName());
  }
  for (const char* s : {"Idle", "IdleBreathe", "IdleDanceStep", "IdleLookAround"}) EXPECT_TRUE(states.count(s)) << s;
  EXPECT_FALSE(states.count("Walk"));
  anim->Move();
  anim->UpdateCarryCount(1);
  for (int i = 0; i < 3; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(body.currentStateName(), "CarryWalk");
  anim->Stop();
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(body.currentStateName(), "CarryIdle");
}
