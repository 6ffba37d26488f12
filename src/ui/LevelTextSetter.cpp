/*
 * Rewrites the level label from the saved level each time the game manager announces a state
 * change; Start itself writes no text.
 */
#include "ui/LevelTextSetter.h"

#include "game/GameManager.h"
#include "game/LevelSaveData.h"
#include "platform/ui/Text.h"

NC_REGISTER(LevelTextSetter, Component) { b.Field("text", &LevelTextSetter::text); }

void LevelTextSetter::Start() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Held as a Ref so that an event arriving after the label is destroyed does nothing.
  Ref<LevelTextSetter> self = this;
  gm->OnGameStateChanged.Subscribe([self](GameState, GameState) {
    if (LevelTextSetter* s = self.Get()) s->UpdateLevelText();
  });
}

void LevelTextSetter::UpdateLevelText() {
  if (Text* t = text.Get()) t->text = "LEVEL " + std::to_string(Save::LevelSaveData::GetLevel());
}
