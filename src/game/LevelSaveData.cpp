/*
 * Reads and writes the saved level number, which starts at 1. Stepping reads the store, writes the
 * new value back and returns it, so nothing is cached here.
 */
#include "game/LevelSaveData.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/Stores.h"

namespace Save {

int LevelSaveData::GetLevel() {
  Preferences& p = Ctx().stores().preferences();
  if (!p.HasKey(Level)) {
    p.SetInt(Level, 1);
    return 1;
  }
  return p.GetInt(Level, 1);
}

void LevelSaveData::SetLevel(int level) { Ctx().stores().preferences().SetInt(Level, level); }

int LevelSaveData::IncreaseLevel() {
  int level = GetLevel() + 1;
  SetLevel(level);
  return level;
}

int LevelSaveData::DecreaseLevel() {
  // From level 1 the step gives 0, which is raised back to 1.
  int level = std::max(GetLevel() - 1, 1);
  SetLevel(level);
  return level;
}

}  // namespace Save
