#include "levels/LevelManager.h"

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/FinishController.h"
#include "levels/LevelController.h"
#include "platform/SplinePath.h"
#include "platform/Transform.h"

NC_REGISTER(LevelManager, Component) {
  b.Field("splineList", &LevelManager::splineList);
  b.Field("finishController", &LevelManager::finishController);
  b.Field("exitPoints", &LevelManager::exitPoints);
}

void LevelManager::Start() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  if (lc) lc->activeLevel = this;
}
