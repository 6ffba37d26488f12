// The player-visible level number, kept in the preferences store under "Level".
#pragma once

namespace Save {

class LevelSaveData {
 public:
  static int GetLevel();  // 1, stored, on a fresh install
  static void SetLevel(int level);
  static int IncreaseLevel();
  static int DecreaseLevel();  // never below 1

 private:
  static constexpr const char* Level = "Level";
};

}  // namespace Save
