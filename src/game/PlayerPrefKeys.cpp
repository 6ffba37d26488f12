/*
 * Keeps the level and coin numbers in the preferences store; the first read of a missing one
 * writes its default.
 */
#include "game/PlayerPrefKeys.h"

#include "platform/core/Context.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/Stores.h"

namespace {
Preferences& Prefs() { return Ctx().stores().preferences(); }
}  // namespace

// Play time and the vibration choice share this store, so they go too.
void PlayerPrefKeys::ResetGameData() { Prefs().DeleteAll(); }

int PlayerPrefKeys::GetLevel() {
  // The key is the one Save::LevelSaveData uses, so each class sees the other's changes.
  if (!Prefs().HasKey(Level)) {
    Prefs().SetInt(Level, 1);
    return 1;
  }
  return Prefs().GetInt(Level, 1);
}

void PlayerPrefKeys::SetLevel(int level) { Prefs().SetInt(Level, level); }

int PlayerPrefKeys::IncreaseLevel() {
  int level = GetLevel() + 1;
  SetLevel(level);
  return level;
}

int PlayerPrefKeys::GetCoin() {
  if (!Prefs().HasKey(Coin)) {
    Prefs().SetInt(Coin, 0);
    return 0;
  }
  return Prefs().GetInt(Coin, 0);
}

void PlayerPrefKeys::SetCoin(int coin) { Prefs().SetInt(Coin, coin); }
