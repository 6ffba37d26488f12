/*
 * Builds a level from a comma-separated list of stage ids. InitializeStages has to fill
 * _stageIdTable first, because FindPart turns each id into a template through it.
 * CreateLevel(levelData) then copies the empty level and appends one stage after another, with
 * _lastSpline carrying the end of the road from each stage to the next. The finish goes in last,
 * and the CreateLevel without arguments records the children's paths in the level. levelController
 * names the level under construction and is null after a failed assembly.
 */
#include "levels/RuntimeLevelCreator.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "levels/FinishController.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "levels/StageInfo.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Context.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/content/Resources.h"
#include "platform/core/Scene.h"
#include "platform/view/SplinePath.h"
#include "platform/core/Require.h"

// Only sampleLevel is required: without finishPrefab a level is still assembled and returned, with
// an error line instead of a finish.
NC_REGISTER(RuntimeLevelCreator, Component) {
  b.Field("sampleLevel", &RuntimeLevelCreator::sampleLevel).Required();
  b.Field("finishPrefab", &RuntimeLevelCreator::finishPrefab);
}

namespace {
struct State {
  // Kept in the context's statics rather than in a component, so one setting serves every
  // RuntimeLevelCreator of that context. While it is empty, FindPart uses ContentLoader.
  RuntimeLevelCreator::StageSource source;
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // Text of nothing but whitespace becomes empty here, before the length arithmetic below could
  // run on npos.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Turns the object about its own up axis.
void TurnAboutUp(Transform& t, float degrees) {
  // Multiplying on the right applies the turn in the object's local frame; on the left it would
  // turn about the parent's Y axis.
  t.localRotation = t.localRotation * glm::angleAxis(degrees * math::kDeg2Rad, Vec3(0, 1, 0));
}
}  // namespace

void RuntimeLevelCreator::SetStageSource(StageSource source) { Ctx().Statics<State>().source = std::move(source); }

// Adds to the table without clearing it, so an id already present on entry counts as a duplicate.
// Both failures return before the first insertion and leave the table untouched.
bool RuntimeLevelCreator::ParseStageTable(const std::string& text, StageDictionary& table, std::string& error) {
  // The false argument turns exceptions off; malformed text comes back as a discarded value
  // instead.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  GameInfo info;
  fields::Decoder decoder;
  if (!decoder.Decode(*TypeOf<GameInfo>(), &info, j)) {
    const auto& e = decoder.errors.front();
    error = (e.path.empty() ? std::string() : "at " + e.path + ": ") + e.message;
    return false;
  }
  for (const StageInfo& s : info.stageInfos) {
    if (table.ContainsKey(s.id)) {
      Ctx().log().Error("Duplicated stage id: " + s.id);
      continue;
    }
    table[s.id] = s.name;
  }
  return true;
}

void RuntimeLevelCreator::InitializeStages() {
  // Cleared before loading, so a failed reload leaves no ids rather than stale ones, and FindPart
  // then reports each stage as unknown.
  _stageIdTable.Clear();
  std::string text, error;
  if (!Resources::LoadText(kStagesInfo, text, error)) {
    Ctx().log().Error(std::string("stage table \"") + kStagesInfo + "\" could not be read (" + error +
                      "); no stage can be assembled");
    return;
  }
  StageDictionary table;
  if (!ParseStageTable(text, table, error)) {
    Ctx().log().Error(std::string("stage table \"") + kStagesInfo + "\" is not a valid stage table (" + error +
                      "); no stage can be assembled");
    return;
  }
  _stageIdTable = std::move(table);
}

// The result has at least one element: an empty list gives one empty id, and "1," gives "1" and an
// empty id. Such an id is not skipped but goes to FindPart like the others.
std::vector<std::string> RuntimeLevelCreator::ParseStageList(const std::string& stageIDs) {
  std::vector<std::string> ids;
  std::string s = Trim(stageIDs);
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    std::string piece = Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // Without an underscore find returns npos and the whole piece is kept: "7_2" becomes "7", "12"
    // stays "12".
    ids.push_back(piece.substr(0, piece.find('_')));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

// The size is the full angle in space; only the sign comes from the up axis. From (0,0,1) to
// (1,0,0) the cross product is (0,1,0), so the result is +90; swapping the arguments gives -90.
float RuntimeLevelCreator::SignedAngle(const Vec3& from, const Vec3& to) {
  float lf = glm::length(from), lt = glm::length(to);
  if (lf < 1e-15f || lt < 1e-15f) return 0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
  float c = std::clamp(glm::dot(from, to) / (lf * lt), -1.f, 1.f);
  float angle = std::acos(c) * math::kRad2Deg;
  // Opposite directions have a zero cross product, which counts as positive, so they give +180.
  return glm::dot(glm::cross(from, to), Vec3(0, 1, 0)) >= 0 ? angle : -angle;
}

// With "1" mapped to "Straight", id "1" looks up "Stages/Straight". An unknown id and a missing
// template each log their own error and return null.
GameObject* RuntimeLevelCreator::FindPart(const std::string& stageID) {
  const std::string* name = _stageIdTable.Find(stageID);
  if (!name) {
    Ctx().log().Error("stage id \"" + stageID + "\" is not in the stage table \"" + kStagesInfo + "\"");
    return nullptr;
  }
  std::string path = "Stages/" + *name;
  const auto& source = Ctx().Statics<State>().source;
  // A source that is set replaces the content lookup entirely; when it returns null there is no
  // second try through ContentLoader.
  GameObject* stage = source ? source(path) : ContentLoader::FindTemplate(path);
  if (!stage) Ctx().log().Error("stage template \"" + path + "\" for stage id \"" + stageID + "\" is missing");
  return stage;
}

void RuntimeLevelCreator::CreateEmptyRoad() {
  // Cleared before the check, so that without a sampleLevel CreateLevel sees null and not the
  // level built last time.
  levelController = nullptr;
  LevelManager* sample = sampleLevel.Get();
  NC_REQUIRE(sample, "no empty level is created");
  GameObject& level = Ctx().scene().Instantiate(sample->gameObject());
  levelController = level.GetComponent<LevelManager>();
}

Vec3 RuntimeLevelCreator::GetStartPoint() const {
  SplinePath* last = _lastSpline.Get();
  // Parameter 1 is the end of the path. With no previous path the road starts at the world origin.
  return last ? last->EvaluatePosition(1) : Vec3(0, 0, 0);
}

GameObject* RuntimeLevelCreator::InstantiateRoad(GameObject& stagePrefab, Transform& parent) {
  GameObject& stage = Ctx().scene().Instantiate(stagePrefab);
  stage.transform().SetPosition(GetStartPoint());
  stage.transform().SetParent(&parent, true);
  SplinePath* path = stage.GetComponent<SplinePath>();
  // Read before _lastSpline is replaced below, since the turn needs the previous stage's end
  // direction.
  SplinePath* last = _lastSpline.Get();
  if (last && path) {
    // Turns the stage until its start direction meets the previous end direction: a stage starting
    // along +Z after a road ending along +X turns by +90 degrees.
    TurnAboutUp(stage.transform(), SignedAngle(path->EvaluateDirection(0), last->EvaluateDirection(1)));
    // Rebuilt after the turn, because the next stage and the finish take their position and
    // direction from the end of this path.
    path->Rebuild();
  }
  // A stage without a SplinePath leaves this none, and the stage after it starts at the origin
  // unturned.
  _lastSpline = path;
  return &stage;
}

LevelManager* RuntimeLevelCreator::CreateLevel(const Game::LevelData& levelData) {
  // Forgets the previous level's road; otherwise the first stage would be attached to the end of
  // that level.
  _lastSpline = nullptr;
  std::vector<std::string> ids = ParseStageList(levelData.stageIDs);
  CreateEmptyRoad();
  LevelManager* level = levelController.Get();
  if (!level) {
    Ctx().log().Error("RuntimeLevelCreator on " + gameObject().Path() + " has no sampleLevel; no level assembled");
    return nullptr;
  }
  GameObject& levelObject = level->gameObject();
  levelObject.name = "Level " + std::to_string(levelData.levelID);
  for (const std::string& id : ids) {
    GameObject* part = FindPart(id);
    if (!part) {
      Ctx().log().Error("level " + std::to_string(levelData.levelID) + " (stages \"" + levelData.stageIDs +
                        "\") not assembled: stage \"" + id + "\" is missing");
      // The stages placed so far are children of the level object, so destroying it drops the
      // partial road as a whole.
      Ctx().scene().Destroy(levelObject);
      levelController = nullptr;
      return nullptr;
    }
    InstantiateRoad(*part, levelObject.transform());
  }
  // The finish goes at the end of the last stage's path.
  Transform* lastChild = levelObject.transform().GetChild(levelObject.transform().childCount() - 1);
  // Looked up before the finish is instantiated, because the finish becomes a child of the level
  // too and would then be the last one.
  SplinePath* lastPath = lastChild ? lastChild->gameObject().GetComponent<SplinePath>() : nullptr;
  FinishController* finishTemplate = finishPrefab.Get();
  if (lastPath && lastPath->pointCount() > 0 && finishTemplate) {
    GameObject& finish = Ctx().scene().Instantiate(finishTemplate->gameObject(), &levelObject.transform());
    level->finishController = finish.GetComponent<FinishController>();
    finish.transform().SetPosition(lastPath->GetPoint(lastPath->pointCount() - 1));
    TurnAboutUp(finish.transform(), SignedAngle(finish.transform().forward(), lastPath->EvaluateDirection(1)));
  } else {
    Ctx().log().Error("level " + std::to_string(levelData.levelID) + ": no finish placed (" +
                      (finishTemplate ? "the last stage has no path" : "no finishPrefab") + ")");
  }
  levelObject.transform().SetParent(&transform(), true);
  return CreateLevel();
}

// Appends one entry per child in child order, and a none Ref for a child without a SplinePath.
// Nothing is cleared first, so run it once per level; a second run would add the same paths again.
LevelManager* RuntimeLevelCreator::CreateLevel() {
  LevelManager* level = levelController.Get();
  if (!level) return nullptr;
  Transform& root = level->transform();
  for (Transform* child : root.children())
    level->splineList.push_back(Ref<SplinePath>(child->gameObject().GetComponent<SplinePath>()));
  root.SetParent(&transform(), true);
  return level;
}
