// Which level is played: the ordered list from `levelOrder`, then (when random levels are
// on) random non-tutorial levels; the level number lives in the preferences ("Level").
// In this game the level is part of the scene; building one is available but unused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

class LevelManager;
class RuntimeLevelCreator;
class GameObject;
namespace Game {
class LevelData;
}

class LevelController : public Component {
  NC_CLASS(LevelController)
 public:
  enum class LevelTestMode : int32_t { ID = 0, Prefab = 1, ShowData = 2 };

  std::string levelOrder;  // "3, 1, 2"
  Ref<LevelManager> activeLevel;
  Ref<GameObject> playerControllerPrefab;
  Ref<RuntimeLevelCreator> runtimeLevelCreator;
  std::vector<Ref<Game::LevelData>> levelData;
  bool isRandomActive = false;
  bool debugMode = false;
  LevelTestMode levelTestMode = LevelTestMode::ID;
  int32_t testLevelID = 0;
  Ref<GameObject> testLevelPrefab;
  int32_t currentLevelID = 0;
  int32_t levelCount = 0;
  Ref<Game::LevelData> activeLevelData;
  Ref<GameObject> playerController;

  void GetLevelOrderIDs();
  void CreateLevelData();
  void CalculateCurrentLevelIndex();
  void IncreaseLevel(bool retry);
  void DecreaseLevel();
  void PrepareNewLevel() {}
  void CreateLevelRuntime();
  bool TestMode(Game::LevelData* data);
  LevelManager* FindLevel(int id);
  void DestroyLevel();

  void Start() override;

  // Read-only views for tests and tools.
  const std::vector<int32_t>& levelOrderIDs() const { return _levelOrderID; }
  const std::vector<Ref<Game::LevelData>>& orderedLevelData() const { return _orderedLevelData; }
  const std::vector<Ref<Game::LevelData>>& levelDataRandom() const { return _levelDataRandom; }
  int32_t currentLevelIndex() const { return _currentLevelIndex; }
  bool isRandom() const { return _isRandom; }

  // The order-string parse on its own: pieces that are not integers are skipped.
  static std::vector<int32_t> ParseLevelOrder(const std::string& order);

 private:
  void HandSplinesToPlayer();  // the level's spline paths go to the player
  int RandomIndex() const;
  std::vector<Ref<Game::LevelData>> _orderedLevelData;
  std::vector<Ref<Game::LevelData>> _levelDataRandom;
  int32_t _currentLevelIndex = 0;
  bool _isRandom = false;
  std::vector<int32_t> _levelOrderID;
};

const EnumInfo& DescribeEnum(LevelController::LevelTestMode);
