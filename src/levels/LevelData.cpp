/*
 * Registers a level's data and lets it build and remove a preview of itself. CreateTempLevel uses
 * the first RuntimeLevelCreator it finds and keeps the result in tempLevel, which is left as it
 * was if there is no creator.
 */
#include "levels/LevelData.h"

#include "levels/LevelManager.h"
#include "levels/RuntimeLevelCreator.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace Game {

NC_REGISTER(LevelData, Component) {
  b.Field("levelID", &LevelData::levelID);
  b.Field("stageIDs", &LevelData::stageIDs);
  b.Field("isTutorial", &LevelData::isTutorial);
}

void LevelData::CreateTempLevel() {
  // The preview uses the scene's assembler, found among the live scene's roots.
  for (GameObject* root : Ctx().scene().roots())
    if (auto* creator = root->GetComponentInChildren<RuntimeLevelCreator>()) {
      tempLevel = creator->CreateLevel(*this);
      return;
    }
}

void LevelData::DeleteTempLevel() {
  if (LevelManager* level = tempLevel.Get()) Ctx().scene().Destroy(level->gameObject());
  // Cleared so that tempLevel no longer refers to the destroyed preview.
  tempLevel = nullptr;
}

}  // namespace Game
