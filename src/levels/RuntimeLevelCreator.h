// Assembles a level from stage templates: a copy of the empty level, the stages chained
// end to end so that each stage's path continues the previous one, and a finish marker at
// the end of the last path. Stage ids map to template names through the text resource
// "StagesInfo"; templates are found under "Stages/" in the content folder only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/core/SerializedDictionary.h"

class FinishController;
class GameObject;
class LevelManager;
class SplinePath;
class Transform;
namespace Game {
class LevelData;
}

class StageDictionary : public SerializedDictionary<std::string, std::string> {};

class RuntimeLevelCreator : public Component {
  NC_CLASS(RuntimeLevelCreator)
 public:
  static constexpr const char* kStagesInfo = "StagesInfo";

  Ref<LevelManager> sampleLevel;         // template of the empty level
  Ref<FinishController> finishPrefab;    // template of the finish marker

  void Awake() override { InitializeStages(); }

  void InitializeStages();
  // A new level, child of this object; nullptr (with an error line) when a stage is missing.
  LevelManager* CreateLevel(const Game::LevelData& levelData);
  GameObject* FindPart(const std::string& stageID);
  void CreateEmptyRoad();
  GameObject* InstantiateRoad(GameObject& stagePrefab, Transform& parent);
  GameObject* AddRoad(GameObject& stagePrefab, Transform& parent) { return InstantiateRoad(stagePrefab, parent); }
  Vec3 GetStartPoint() const;
  LevelManager* CreateLevel();  // the collection step

  const StageDictionary& stageIdTable() const { return _stageIdTable; }

  // "StagesInfo" text into the table; duplicated ids are reported and the first is kept.
  // False (with `error`) when the text is not a valid stage table.
  static bool ParseStageTable(const std::string& text, StageDictionary& table, std::string& error);
  // The stage ids of a stage list "1, 7_2, 3" (the numeric suffix after '_' is dropped).
  static std::vector<std::string> ParseStageList(const std::string& stageIDs);
  // Degrees from `from` to `to`, signed about the world up axis; 0 for a null direction.
  static float SignedAngle(const Vec3& from, const Vec3& to);

  // Where stage templates come from: by default the content's templates ("Stages/NAME").
  // Tools and tests may point it elsewhere for the running context.
  using StageSource = std::function<GameObject*(const std::string& path)>;
  static void SetStageSource(StageSource source);

 private:
  Ref<SplinePath> _lastSpline;
  Ref<LevelManager> levelController;  // the level being assembled
  StageDictionary _stageIdTable;
};
