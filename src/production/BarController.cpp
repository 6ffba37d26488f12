/*
 * Connects a bar's bartender and counter to the level and to upgrades. Awake records the
 * bartender's production time before any upgrade, and UpdateProductionSpeed works from that
 * record, so Awake must have run first. Both upgrades are calculated from the content's values, so
 * applying a level twice does not add up.
 */
#include "production/BarController.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectPoint.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "production/BartenderController.h"
#include "platform/core/Require.h"

NC_REGISTER(BarController, Component) {
  b.Field("bartenderController", &BarController::bartenderController);
  b.Field("collectPoint", &BarController::collectPoint).Required();
  b.Validate([](const Component& c, const auto& error) {
    auto& bar = static_cast<const BarController&>(c);
    if (!bar.bartenderController) error("bartenderController", "the bar has no bartender");
    if (!bar.collectPoint) error("collectPoint", "the bar has no counter");
  });
}

void BarController::Awake() {
  if (BartenderController* b = bartenderController.Get()) _productionDuration = b->productionDuration;
}

void BarController::Activate() {
  BartenderController* b = bartenderController.Get();
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  LevelManager* level = lc ? lc->activeLevel.Get() : nullptr;
  if (!b || !level) {
    Ctx().log().Error("BarController on " + gameObject().Path() +
                      (b ? " found no active level to register its drink with" : " has no bartender"));
    return;
  }
  level->AddDrink(b->produceItem);
}

Collectable* BarController::GetDrink() {
  CollectPoint* cp = collectPoint.Get();
  return cp && cp->HasCollectable() ? cp->GetCollectable() : nullptr;
}

void BarController::UpdateStackSize(int stackLevel) {
  CollectPoint* cp = collectPoint.Get();
  NC_REQUIRE(cp, "the counter keeps its size");
  cp->maxSize = stackLevel + cp->contentMaxSize();
  // Nothing was removed: the event wakes a bartender who is holding a drink at a full counter,
  // since the resized counter may have room now.
  cp->OnCollectableRemoved.Raise();
}

// 2.0 s at level 3 gives 1.7; 0.3 s at level 5 would be -0.2 and is held at 0.05. The inner min
// keeps a negative level from lengthening the time.
float BarController::ProductionDuration(float contentDuration, int productionLevel) {
  return std::max(0.05f, std::min(contentDuration, contentDuration - 0.1f * float(productionLevel)));
}

void BarController::UpdateProductionSpeed(int productionLevel) {
  // The bartender reads the time when a drink is started, so one already in progress keeps its old
  // time.
  if (BartenderController* b = bartenderController.Get())
    b->productionDuration = ProductionDuration(_productionDuration, productionLevel);
}
