// One level of the game: its id in the level order and the stages it is assembled from.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

class LevelManager;

namespace Game {

class LevelData : public Component {
  NC_CLASS(LevelData)
 public:
  int32_t levelID = 0;
  std::string stageIDs;        // "1, 4_2, 3": stage ids with an optional numeric suffix
  Ref<LevelManager> tempLevel;  // editor preview instance
  bool isTutorial = false;     // played only through the ordered list

  void CreateTempLevel();
  void DeleteTempLevel();
};

}  // namespace Game
