// Level sequencing (order string, level index, stepping) and the runtime assembly of a
// level from stage templates.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/LevelSaveData.h"
#include "levels/FinishController.h"
#include "levels/LevelController.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "levels/RuntimeLevelCreator.h"
#include "levels/Stage.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/content/Resources.h"
#include "platform/core/Scene.h"
#include "platform/view/SplinePath.h"
#include "support/ExpectError.h"

namespace {

// A piece counts only if, after trimming, the whole of it is an integer that fits int32_t: 3.5, 7a
// and 99999999999 are dropped, +4 reads as 4, and empty pieces are skipped. Order and repeats are
// kept.
TEST(LevelOrder, ParsesIntegersAndSkipsOtherPieces) {
  struct Case {
    const char* order;
    std::vector<int32_t> ids;
  };
  std::vector<Case> cases{
      {"1,2,x,3", {1, 2, 3}}, {"5, 5", {5, 5}}, {"", {}}, {" -2 , +4,,", {-2, 4}}, {"3.5, 7a, 8", {8}},
      {"99999999999, 2", {2}},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelController::ParseLevelOrder(c.order), c.ids) << c.order;
}

class Sequencing : public ::testing::Test {
 protected:
  Sequencing() { ctx.log().StartCapture(); }
  // Level descriptions are data assets: they sit under the assets root and never run.
  Ref<Game::LevelData> Level(int id, bool tutorial = false) {
    GameObject& o = ctx.scene().CreateObject("Level" + std::to_string(id), &ctx.scene().assetsRoot());
    auto& d = o.AddComponent<Game::LevelData>();
    d.levelID = id;
    d.isTutorial = tutorial;
    return d;
  }
  // The saved level is written before the controller's first frame, because Start computes from
  // it. It is kept outside the Context, so a test must set it and not rely on what an earlier one
  // left.
  LevelController& Controller(const std::string& order, bool random, int storedLevel) {
    Save::LevelSaveData::SetLevel(storedLevel);
    auto& lc = ctx.scene().CreateObject("Levels").AddComponent<LevelController>();
    lc.levelOrder = order;
    lc.isRandomActive = random;
    lc.levelData = {Level(1, true), Level(2), Level(3), Level(4)};
    ctx.RunFrame(1 / 60.f);  // Start parses and computes
    return lc;
  }
  Context ctx;
};

// No level has id 9, so it is reported and left out, while the repeated 3 keeps both its places:
// 3, 1, 3.
TEST_F(Sequencing, BuildsOrderedAndRandomListsAndReportsUnknownIds) {
  ExpectError announced(R"(Invalid level id: 9)");
  LevelController& lc = Controller("3, 1, 9, 3", false, 1);
  ASSERT_EQ(lc.orderedLevelData().size(), 3u);
  EXPECT_EQ(lc.orderedLevelData()[0]->levelID, 3);
  EXPECT_EQ(lc.orderedLevelData()[1]->levelID, 1);
  EXPECT_EQ(lc.orderedLevelData()[2]->levelID, 3);
  EXPECT_EQ(lc.levelDataRandom().size(), 3u);  // the tutorial level is never random
  EXPECT_TRUE(ctx.log().Contains("Invalid level id: 9"));
}

TEST_F(Sequencing, IndexFromTheStoredLevel) {
  struct Case {
    bool random;
    int stored;
    bool isRandom;
    int index;  // -1: any valid random index
  };
  // Ordered play wraps round the list of three: stored 5 gives (5 - 1) % 3 = 1. With random play
  // on, stored 2 is still ordered, but 3, the length of the list, is already random.
  std::vector<Case> cases{{false, 5, false, 1}, {false, 1, false, 0}, {true, 2, false, 1}, {true, 3, true, -1}, {true, 7, true, -1}};
  for (const Case& c : cases) {
    Context run;
    run.log().StartCapture();
    Save::LevelSaveData::SetLevel(c.stored);
    auto& lc = run.scene().CreateObject("Levels").AddComponent<LevelController>();
    lc.levelOrder = "1,2,3";
    lc.isRandomActive = c.random;
    // None of these is a tutorial, so the random list has three entries too, which the range check
    // below relies on.
    for (int id = 1; id <= 3; ++id) {
      auto& d = run.scene().CreateObject("L", &run.scene().assetsRoot()).AddComponent<Game::LevelData>();
      d.levelID = id;
      lc.levelData.push_back(d);
    }
    run.RunFrame(1 / 60.f);
    EXPECT_EQ(lc.levelCount, c.stored);
    EXPECT_EQ(lc.isRandom(), c.isRandom) << "stored " << c.stored;
    if (c.index >= 0) EXPECT_EQ(lc.currentLevelIndex(), c.index) << "stored " << c.stored;
    else EXPECT_TRUE(lc.currentLevelIndex() >= 0 && lc.currentLevelIndex() < 3);
  }
}

// The choice between ordered and random is made from the level before counting up: leaving 2 in a
// list of three stays ordered at index 2, leaving 3 turns random. A controller that starts at
// stored level 3 is random at once, as the table above shows.
TEST_F(Sequencing, AdvanceStaysOrderedUntilTheListIsPlayedThrough) {
  LevelController& lc = Controller("2,3,4", true, 2);
  EXPECT_EQ(lc.currentLevelIndex(), 1);
  lc.IncreaseLevel(false);  // from level 2: ordered
  EXPECT_FALSE(lc.isRandom());
  EXPECT_EQ(lc.currentLevelIndex(), 2);
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 3);
  lc.IncreaseLevel(false);  // from level 3: random
  EXPECT_TRUE(lc.isRandom());
  EXPECT_EQ(lc.levelCount, 4);
  int index = lc.currentLevelIndex();
  lc.IncreaseLevel(true);  // retry keeps the index but still counts up
  EXPECT_EQ(lc.currentLevelIndex(), index);
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 5);
}

TEST_F(Sequencing, StepBackNeverGoesBelowLevelOne) {
  LevelController& lc = Controller("2,3", false, 1);
  lc.DecreaseLevel();
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 1);
  EXPECT_EQ(lc.currentLevelIndex(), 0);
  EXPECT_FALSE(lc.isRandom());
  // Saves level 1 again and adds a second controller to the same scene. Random play is off, yet a
  // list of one still yields a random level.
  LevelController& single = Controller("2", false, 1);
  single.DecreaseLevel();
  EXPECT_TRUE(single.isRandom());  // at most one ordered level: a random one
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 1);
}

// The links run from GameManager to GameplayController to LevelController, and the level itself is
// given none. It becomes the active level during the first frame, not when the batch ends.
TEST_F(Sequencing, RegistryMakesItselfTheActiveLevel) {
  ctx.scene().BeginBatch();
  auto& gm = ctx.scene().CreateObject("GameManager").AddComponent<GameManager>();
  auto& gc = ctx.scene().CreateObject("Gameplay").AddComponent<GameplayController>();
  auto& lc = ctx.scene().CreateObject("Levels").AddComponent<LevelController>();
  auto& level = ctx.scene().CreateObject("Club").AddComponent<LevelManager>();
  gm.gameplayController = gc;
  gc.levelController = lc;
  ctx.scene().EndBatch();
  EXPECT_FALSE(lc.activeLevel);
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(lc.activeLevel.Get(), &level);
}

// Ids stay strings, and spaces round a piece are trimmed.
TEST(StageList, TakesTheIdBeforeTheFirstUnderscore) {
  struct Case {
    const char* list;
    std::vector<std::string> ids;
  };
  std::vector<Case> cases{{"7_2", {"7"}}, {" 1, 4_2 ,3 ", {"1", "4", "3"}}, {"5_1_9", {"5"}}, {"2", {"2"}}};
  for (const Case& c : cases) EXPECT_EQ(RuntimeLevelCreator::ParseStageList(c.list), c.ids) << c.list;
}

// Degrees from the first vector to the second, positive from +z towards +x. A zero vector has no
// direction and gives exactly 0 instead of NaN.
TEST(StageList, SignedAngleAboutUp) {
  EXPECT_NEAR(RuntimeLevelCreator::SignedAngle({0, 0, 1}, {1, 0, 0}), 90, 1e-4);
  EXPECT_NEAR(RuntimeLevelCreator::SignedAngle({1, 0, 0}, {0, 0, 1}), -90, 1e-4);
  EXPECT_NEAR(RuntimeLevelCreator::SignedAngle({0, 0, 1}, {0, 0, 1}), 0, 1e-4);
  EXPECT_EQ(RuntimeLevelCreator::SignedAngle({0, 0, 0}, {1, 0, 0}), 0);
}

// Gives the creator what it reads: a stage table in a temporary resources folder, stage templates
// handed out by path, and level and finish templates in the scene. A test calls WriteTable before
// Creator, because the table has already been read when Creator returns, without a frame being
// run.
class Assembly : public ::testing::Test {
 protected:
  Assembly() {
    ctx.log().StartCapture();
    // The process id keeps test processes running at the same time from sharing a stage table.
    dir = std::filesystem::temp_directory_path() / ("nc-stages-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Resources::SetRoot(dir.string());
    // Looks the template up in stages at the time of the call, so it can be set before stages is
    // filled. An unknown path gives null.
    RuntimeLevelCreator::SetStageSource([this](const std::string& path) -> GameObject* {
      for (auto& [name, object] : stages)
        if (path == "Stages/" + name) return object;
      return nullptr;
    });
    Transform& templates = ctx.scene().templatesRoot();
    // Straight runs 10 along +z; Bend sets out along +z but ends heading mostly towards +x, so a
    // stage placed after it has to be turned as well as moved.
    stages = {{"Straight", &Stage(templates, {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}})},
              {"Bend", &Stage(templates, {{0, 0, 0}, {0, 0, 4}, {3, 0, 7}, {7, 0, 8}})}};
    sample = &ctx.scene().CreateObject("EmptyLevel", &templates).AddComponent<LevelManager>();
    finish = &ctx.scene().CreateObject("Finish", &templates).AddComponent<FinishController>();
  }
  ~Assembly() override { std::filesystem::remove_all(dir); }

  GameObject& Stage(Transform& parent, std::vector<Vec3> points) {
    GameObject& o = ctx.scene().CreateObject("Stage", &parent);
    // Inside this class the plain name Stage means the method, so the component type needs the
    // leading colons.
    o.AddComponent<::Stage>();
    o.AddComponent<SplinePath>().controlPoints = std::move(points);
    return o;
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a creator reads it; an earlier table is overwritten.
  void WriteTable(const std::string& text) { std::ofstream(dir / "StagesInfo.json") << text; }
  RuntimeLevelCreator& Creator() {
    ctx.scene().BeginBatch();
    auto& c = ctx.scene().CreateObject("Creator").AddComponent<RuntimeLevelCreator>();
    c.sampleLevel = sample;
    c.finishPrefab = finish;
    ctx.scene().EndBatch();
    return c;
  }
  Game::LevelData& Data(int id, const std::string& stageIDs) {
    auto& d = ctx.scene().CreateObject("Data", &ctx.scene().assetsRoot()).AddComponent<Game::LevelData>();
    d.levelID = id;
    d.stageIDs = stageIDs;
    return d;
  }

  Context ctx;
  std::filesystem::path dir;
  std::vector<std::pair<std::string, GameObject*>> stages;
  LevelManager* sample = nullptr;
  FinishController* finish = nullptr;
};

const char* kTable = R"({"stageInfos": [{"id": "1", "name": "Straight"}, {"id": "2", "name": "Bend"},
                                        {"id": "1", "name": "Bend"}]})";

TEST_F(Assembly, ThreeStagesChainEndToEndWithTheFinishAtTheEnd) {
  ExpectError announced(R"(Duplicated stage id: 1)");
  WriteTable(kTable);
  RuntimeLevelCreator& creator = Creator();
  EXPECT_TRUE(ctx.log().Contains("Duplicated stage id: 1"));
  EXPECT_EQ(*creator.stageIdTable().Find("1"), "Straight");  // the first entry wins
  // The ids read as 2, 1, 2, so the level is Bend, Straight, Bend, and from the second stage on
  // the pieces stand rotated.
  LevelManager* level = creator.CreateLevel(Data(4, "2, 1_3, 2"));
  ASSERT_NE(level, nullptr);
  Transform& root = level->transform();
  EXPECT_EQ(level->gameObject().name, "Level 4");
  EXPECT_EQ(root.parent(), &creator.transform());
  ASSERT_EQ(root.childCount(), 4u);
  ASSERT_EQ(level->splineList.size(), 4u);
  EXPECT_FALSE(level->splineList[3]);  // the finish has no path
  // The first stage sits at the origin unturned; each next one continues the last path.
  SplinePath* first = level->splineList[0].Get();
  ASSERT_TRUE(first);
  EXPECT_NEAR(glm::length(first->EvaluatePosition(0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(first->EvaluateDirection(0) - Vec3(0, 0, 1)), 0, 1e-3);
  // Parameter 1 is the end of a path and 0 its start, so position and heading must agree where two
  // stages meet.
  for (int i = 1; i < 3; ++i) {
    SplinePath* prev = level->splineList[size_t(i - 1)].Get();
    SplinePath* next = level->splineList[size_t(i)].Get();
    ASSERT_TRUE(prev && next);
    EXPECT_NEAR(glm::length(next->EvaluatePosition(0) - prev->EvaluatePosition(1)), 0, 1e-3) << "joint " << i;
    EXPECT_NEAR(glm::length(next->EvaluateDirection(0) - prev->EvaluateDirection(1)), 0, 1e-3) << "joint " << i;
  }
  ASSERT_TRUE(level->finishController);
  SplinePath* last = level->splineList[2].Get();
  Transform& f = level->finishController->transform();
  EXPECT_NEAR(glm::length(f.position() - last->GetPoint(last->pointCount() - 1)), 0, 1e-3);
  EXPECT_NEAR(glm::length(f.forward() - last->EvaluateDirection(1)), 0, 1e-3);
}

TEST_F(Assembly, MissingOrBrokenStageTableLeavesAnEmptyTable) {
  ExpectError announced(R"(stage table "StagesInfo")");
  RuntimeLevelCreator& absent = Creator();
  EXPECT_TRUE(ctx.log().Contains("\"StagesInfo\""));
  EXPECT_EQ(absent.stageIdTable().Count(), 0u);
  // Not JSON at all, a list that is a number, and an entry whose id is a number and which has no
  // name.
  for (const char* bad : {"{ not json", R"({"stageInfos": 5})", R"({"stageInfos": [{"id": 1}]})"}) {
    // Messages pile up in the captured log, so the count is taken afresh to show exactly one new
    // error for this table.
    size_t errors = ctx.log().errorCount();
    WriteTable(bad);
    RuntimeLevelCreator& c = Creator();
    EXPECT_EQ(c.stageIdTable().Count(), 0u) << bad;
    EXPECT_EQ(ctx.log().errorCount(), errors + 1) << bad;
  }
}

TEST_F(Assembly, UnknownStageIdStopsTheAssemblyWithAnError) {
  ExpectError announced0(R"(Duplicated stage id: 1)");
  ExpectError announced1(R"(stage "8" is missing)");
  ExpectError announced2(R"(stage id "8" is not in the stage table)");
  WriteTable(kTable);
  RuntimeLevelCreator& creator = Creator();
  size_t errors = ctx.log().errorCount();
  // Id 1 is in the table but 8 is not: one bad id gives null rather than a shorter level.
  EXPECT_EQ(creator.CreateLevel(Data(2, "1, 8")), nullptr);
  EXPECT_GT(ctx.log().errorCount(), errors);
  EXPECT_TRUE(ctx.log().Contains("\"8\""));
  ctx.RunFrame(1 / 60.f);  // the partial level is gone at the end of the frame
  // Looks among the scene's roots and then under the creator, where a finished level hangs.
  for (GameObject* root : ctx.scene().roots()) EXPECT_NE(root->name, "Level 2");
  EXPECT_EQ(creator.transform().childCount(), 0u);
}

}  // namespace
