// Preference keys of the game flow and the level number operations on them.
#pragma once

class PlayerPrefKeys {
 public:
  static constexpr const char* IsVibrationEnabled = "IsVibrationEnabled";

  static void ResetGameData();  // erases the whole preferences store
  static int GetLevel();        // 1, stored, on a fresh install
  static void SetLevel(int level);
  static int IncreaseLevel();
  static int GetCoin();         // 0, stored, when missing
  static void SetCoin(int coin);

 private:
  static constexpr const char* Level = "Level";
  static constexpr const char* Coin = "Coin";
};
