// The first club as the game loads it: the order opens at the first table, beside the
// starter pile, and a built bar starts stacking its drink.
#include <gtest/gtest.h>

#include "building/BuildableArea.h"
#include "building/UnlockSystem.h"
#include "collectables/CollectPoint.h"
#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "production/BarController.h"
#include "support/ClubContent.h"
#include "ui/CurrencyController.h"

namespace {
GameObject* Root(Scene& s, const std::string& name) {
  for (GameObject* o : s.roots())
    if (o->name == name) return o;
  return nullptr;
}
}  // namespace

TEST(ClubContent, OrderOpensBesideThePileAndPadsBuildTheirAreas) {
  Context ctx(ClubContent::Quiet());
  ASSERT_TRUE(ClubContent::Boot(ctx));
  UnlockSystem* unlock = UnlockSystem::Current();
  ASSERT_NE(unlock, nullptr);
  ASSERT_GE(unlock->unlockOrder.size(), 12u);
  BuildableArea* first = unlock->OpenPad();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name, "PadTable1");
  GameObject* player = Root(ctx.scene(), "Player");
  ASSERT_NE(player, nullptr);
  Collider* body = player->GetComponent<Collider>();
  ASSERT_NE(body, nullptr);

  // The starter pile (20 notes) pays for the first table and the beer bar.
  UI::CurrencyController::currencyAmount() = 20;
  for (int pad = 0; pad < 2; ++pad) {
    BuildableArea* open = unlock->OpenPad();
    ASSERT_NE(open, nullptr);
    open->TriggerEnter(*body);
    for (int i = 0; i < 120 && !open->isCreated(); ++i) ctx.RunFrame(1 / 60.f);
    EXPECT_TRUE(open->isCreated()) << open->gameObject().name;
  }
  EXPECT_EQ(UI::CurrencyController::currencyAmount(), 0);
  EXPECT_EQ(unlock->OpenPad()->gameObject().name, "PadTable2");
  // The beer bar's bartender fills its counter.
  BarController* bar = nullptr;
  for (auto* b : ctx.scene().roots())
    for (auto* c : b->GetComponentsInChildren<BarController>())
      if (c->gameObject().name == "BeerBar") bar = c;
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 60 * 12; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_GE(bar->collectPoint->Count(), 1);
  EXPECT_EQ(bar->collectPoint->collectableType, CollectableType::Beer);
  EXPECT_EQ(ctx.log().errorCount(), 0u);
  for (auto& l : ctx.log().captured())
    if (l.level == Log::Level::Error) ADD_FAILURE() << l.text;
}
