/*
 * Chooses the level to play and can also build it. Start parses levelOrder into ids, resolves them
 * into the ordered list beside a random pool, then derives an index from the saved level number;
 * each step needs the result of the one before. IncreaseLevel and DecreaseLevel move both the
 * index and the saved number. CreateLevelRuntime looks the index up in the list in use and has the
 * creator assemble that level, or goes through TestMode in debug mode; a built level's splines are
 * then handed to the player.
 */
#include "levels/LevelController.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "game/LevelSaveData.h"
#include "levels/LevelData.h"
#include "levels/LevelManager.h"
#include "player/PlayerController.h"
#include "levels/RuntimeLevelCreator.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/core/Scene.h"

NC_ENUM_DEFINE(LevelController::LevelTestMode, {"ID", 0}, {"Prefab", 1}, {"ShowData", 2})

NC_REGISTER(LevelController, Component) {
  b.Field("levelOrder", &LevelController::levelOrder);
  b.Field("activeLevel", &LevelController::activeLevel);
  b.Field("playerControllerPrefab", &LevelController::playerControllerPrefab);
  b.Field("runtimeLevelCreator", &LevelController::runtimeLevelCreator);
  b.Field("levelData", &LevelController::levelData);
  b.Field("isRandomActive", &LevelController::isRandomActive);
  b.Field("levelTestMode", &LevelController::levelTestMode);
  b.Field("testLevelID", &LevelController::testLevelID);
  b.Field("testLevelPrefab", &LevelController::testLevelPrefab);
}

namespace {
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // Text made only of blanks becomes empty, which ParseInt then refuses.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// An optional sign and decimal digits, nothing else, within the 32-bit range.
bool ParseInt(const std::string& s, int32_t& out) {
  if (s.empty()) return false;
  // Steps over one sign; a sign with nothing after it is refused on the next line.
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // A leftover ERANGE from an earlier call would reject a good number, so errno is cleared first.
  // The range test then catches values that fit a long long but not 32 bits, such as 3000000000.
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}
}  // namespace

std::vector<int32_t> LevelController::ParseLevelOrder(const std::string& order) {
  std::vector<int32_t> ids;
  std::string s = Trim(order);
  size_t start = 0;
  // For "3, x, 2" the pieces are 3, x and 2, and the result is {3, 2}. The last piece has no comma
  // after it and ends the loop, so an empty order makes one pass and yields no ids.
  for (;;) {
    size_t comma = s.find(',', start);
    std::string piece = Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    int32_t id;
    if (ParseInt(piece, id)) ids.push_back(id);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

void LevelController::Start() {
  GetLevelOrderIDs();
  CreateLevelData();
  // Debug mode is off after Start, so CreateLevelRuntime reaches TestMode only if the flag is set
  // later.
  debugMode = false;
  CalculateCurrentLevelIndex();
}

void LevelController::GetLevelOrderIDs() { _levelOrderID = ParseLevelOrder(levelOrder); }

void LevelController::CreateLevelData() {
  _levelDataRandom.clear();
  // The pool takes non-tutorial levels whether or not levelOrder names them.
  for (const auto& d : levelData)
    if (d && !d->isTutorial) _levelDataRandom.push_back(d);
  _orderedLevelData.clear();
  // An id listed twice gives two entries. An unknown id is logged and dropped, so later levels
  // move up one place and the list can be shorter than the order string. If two levels share an
  // id, the first one is taken.
  for (int32_t id : _levelOrderID) {
    auto it = std::find_if(levelData.begin(), levelData.end(), [id](const Ref<Game::LevelData>& d) { return d && d->levelID == id; });
    if (it == levelData.end()) {
      Ctx().log().Error("Invalid level id: " + std::to_string(id));
      continue;
    }
    _orderedLevelData.push_back(*it);
  }
}

// Nothing excludes the level just played, so the same one can be drawn twice in a row.
int LevelController::RandomIndex() const { return Ctx().random().Range(0, int(_levelDataRandom.size())); }

void LevelController::CalculateCurrentLevelIndex() {
  int n = int(_orderedLevelData.size());
  int level = Save::LevelSaveData::GetLevel();
  levelCount = level;
  if (isRandomActive && level >= n) {
    _isRandom = true;
    _currentLevelIndex = RandomIndex();
  } else {
    _isRandom = false;
    // Level 5 with 3 entries gives (5 - 1) % 3 = 1, the second entry, so the list repeats. With no
    // entries the modulo would divide by zero, so the plain level - 1 is kept and
    // CreateLevelRuntime turns it down.
    _currentLevelIndex = n == 0 ? level - 1 : (level - 1) % n;
  }
}

void LevelController::IncreaseLevel(bool retry) {
  int n = int(_orderedLevelData.size());
  if (!retry) {
    _currentLevelIndex += 1;
    // levelCount still holds the level just finished, as it is refreshed at the end. With random
    // on and 3 entries, finishing level 2 moves to index 2, and finishing level 3 makes the first
    // random draw.
    if (isRandomActive && levelCount >= n) {
      _isRandom = true;
      _currentLevelIndex = RandomIndex();
    } else {
      _isRandom = false;
      // Stepping past the last entry wraps round: with 3 entries, index 3 becomes 0.
      if (n != 0) _currentLevelIndex %= n;
    }
  }
  levelCount = Save::LevelSaveData::IncreaseLevel();
}

void LevelController::DecreaseLevel() {
  int n = int(_orderedLevelData.size());
  _currentLevelIndex = std::max(_currentLevelIndex - 1, 0);
  if (levelCount < n) {
    _isRandom = false;
  } else {
    _isRandom = true;
    _currentLevelIndex = RandomIndex();
  }
  levelCount = Save::LevelSaveData::DecreaseLevel();
}

void LevelController::CreateLevelRuntime() {
  Scene& scene = Ctx().scene();
  // The player is created before the level, because HandSplinesToPlayer needs both to exist.
  if (GameObject* prefab = playerControllerPrefab.Get()) playerController = &scene.Instantiate(*prefab);
  // The index only has meaning together with _isRandom, which says which of the two lists it
  // points into.
  const auto& list = _isRandom ? _levelDataRandom : _orderedLevelData;
  // The index can lie outside the list, for instance when no ordered level was resolved, so it is
  // checked before the lookup.
  if (_currentLevelIndex < 0 || size_t(_currentLevelIndex) >= list.size()) {
    Ctx().log().Error("LevelController on " + gameObject().Path() + ": level index " + std::to_string(_currentLevelIndex) +
                      " is outside the level list; no level built");
    return;
  }
  activeLevelData = list[size_t(_currentLevelIndex)];
  if (!debugMode) {
    RuntimeLevelCreator* creator = runtimeLevelCreator.Get();
    if (!creator || !activeLevelData) return;
    activeLevel = creator->CreateLevel(*activeLevelData);
    currentLevelID = activeLevelData->levelID;
    HandSplinesToPlayer();
    return;
  }
  TestMode(activeLevelData.Get());
}

void LevelController::HandSplinesToPlayer() {
  GameObject* player = playerController.Get();
  LevelManager* level = activeLevel.Get();
  if (!player || !level) return;
  if (auto* pc = player->GetComponent<PlayerController>()) pc->SetSplineList(level->splineList);
}

bool LevelController::TestMode(Game::LevelData*) {
  switch (levelTestMode) {
    case LevelTestMode::Prefab: {
      GameObject* prefab = testLevelPrefab.Get();
      if (!prefab) return false;
      GameObject& copy = Ctx().scene().Instantiate(*prefab, &transform());
      activeLevel = copy.GetComponent<LevelManager>();
      // A prefab level is not built from a LevelData record, so -1 stands in for its id.
      currentLevelID = -1;
      HandSplinesToPlayer();
      return true;
    }
    case LevelTestMode::ID: {
      // FindLevel also sets activeLevelData, from which the id below is read. That can differ from
      // testLevelID, since an unknown id falls back to another level.
      LevelManager* level = FindLevel(testLevelID);
      if (!level) return false;
      activeLevel = level;
      if (activeLevelData) currentLevelID = activeLevelData->levelID;
      HandSplinesToPlayer();
      return true;
    }
    case LevelTestMode::ShowData: return false;
  }
  return false;
}

LevelManager* LevelController::FindLevel(int id) {
  if (levelData.empty()) return nullptr;
  auto it = std::find_if(levelData.begin(), levelData.end(), [id](const Ref<Game::LevelData>& d) { return d && d->levelID == id; });
  // An id that matches nothing selects the first entry; if that reference is empty, no level is
  // built.
  activeLevelData = it == levelData.end() ? levelData[0] : *it;
  RuntimeLevelCreator* creator = runtimeLevelCreator.Get();
  if (!creator || !activeLevelData) return nullptr;
  return creator->CreateLevel(*activeLevelData);
}

void LevelController::DestroyLevel() {
  // The level and the player are checked separately, so either one is removed even when the other
  // does not exist.
  if (LevelManager* level = activeLevel.Get()) Ctx().scene().Destroy(level->gameObject());
  if (GameObject* player = playerController.Get()) Ctx().scene().Destroy(*player);
}
