/*
 * Follows the references from the game manager through the gameplay and level controllers to the
 * active level and its data. A missing link at any step gives nullptr, which callers must check.
 * Nothing is cached, so each call sees the current level.
 */
#include "rooms/RoomLevel.h"

#include "customers/WorldDemandController.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"

LevelManager* RoomLevel::Active() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  return lc ? lc->activeLevel.Get() : nullptr;
}

WorldDemandController* RoomLevel::World(LevelManager* level) {
  return level ? level->worldDemandController.Get() : nullptr;
}

GameData* RoomLevel::Data() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->gameData.Get() : nullptr;
}
