/*
 * Moves the game from state to state and tells listeners about each move. Awake publishes the
 * instance and starts the services; Start then subscribes to the end of a run and enters Loading.
 * A run's result comes back through that subscription and becomes FinishSuccess or FinishFail, and
 * the return to Menu carries a callback that prepares the next level. The vibration choice is kept
 * in the preferences and mirrored to the haptics service.
 */
#include "game/GameManager.h"

#include "game/FacebookInitializer.h"
#include "game/GameData.h"
#include "game/GameplayController.h"
#include "game/PlayerPrefKeys.h"
#include "platform/services/Analytics.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/services/Haptics.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/Stores.h"
#include "platform/base/Time.h"

namespace {
struct State {
  Ref<GameManager> instance;
};
}  // namespace

NC_REGISTER(GameManager, Component) {
  b.Field("gameplayController", &GameManager::gameplayController);
  b.Field("fadeTransitionList", &GameManager::fadeTransitionList);
  b.Field("gameData", &GameManager::gameData);
  b.Field("handActive", &GameManager::handActive);
}

GameManager* GameManager::Instance() { return Ctx().Statics<State>().instance.Get(); }

void GameManager::Awake() {
  Ctx().Statics<State>().instance = this;
  Ctx().time().targetFrameRate = 60;
  _currentGameState = GameState::None;
  PelmoSDK::FacebookInitializer::Initialize();
  Ctx().analytics().Start();
}

void GameManager::Start() {
  if (GameplayController* gc = gameplayController.Get()) {
    // The handler keeps a Ref and resolves it on each event, so it does nothing once the manager
    // is gone.
    Ref<GameManager> self = this;
    gc->OnGameplayFinished.Subscribe([self](bool success) {
      if (GameManager* m = self.Get()) m->GameplayController_OnGameplayFinished(success);
    });
  } else {
    Ctx().log().Error("GameManager on " + gameObject().Path() + " has no gameplayController; gameplay cannot finish");
  }
  // Applies the stored choice directly, because SetIsVibrationEnabled returns early when the value
  // has not changed.
  VibrationSettingChanged(IsVibrationEnabled());
  ChangeCurrentGameState(GameState::Loading);
}

bool GameManager::CheckIsFade(GameState oldGameState, GameState newGameState) const {
  // Both ends must match: a listed Menu to Gameplay pair does not make Gameplay to Menu fade.
  for (const PanelTransition& t : fadeTransitionList)
    if (t.oldState == oldGameState && t.newState == newGameState) return true;
  return false;
}

void GameManager::ChangeCurrentGameState(GameState newGameState, std::function<void()> onCompleteCallBack) {
  GameState old = _currentGameState;
  // Stored before any event, so a listener that reads CurrentGameState already sees the new state,
  // even while a fade is still running.
  _currentGameState = newGameState;
  if (CheckIsFade(old, newGameState)) {
    // Without a fade subscriber the change stays silent: the scene must hold the UI manager.
    if (!OnGameStateFaded.HasSubscribers()) return;
    Ref<GameManager> self = this;
    OnGameStateFaded.Raise(newGameState, [self, old, onCompleteCallBack] {
      GameManager* m = self.Get();
      if (!m) return;
      // The new state is read when the fade completes, not when it was asked for, while the old
      // one is the value captured at the request.
      m->OnGameStateChanged.Raise(old, m->_currentGameState);
      if (onCompleteCallBack) onCompleteCallBack();
    });
    return;
  }
  OnGameStateChanged.Raise(old, newGameState);
  if (onCompleteCallBack) onCompleteCallBack();
}

std::function<void()> GameManager::NextLevelCallback() {
  // Captures the controller's Ref instead of this manager, so the callback depends only on the
  // controller still existing.
  Ref<GameplayController> gc = gameplayController;
  return [gc] {
    if (GameplayController* g = gc.Get()) g->NextLevel();
  };
}

void GameManager::StartGameplay() {
  if (GameplayController* gc = gameplayController.Get()) {
    // The run is active and announced before the state changes, so listeners to the Gameplay state
    // find it already started.
    gc->IsActive = true;
    gc->OnGameplayStarted.Raise();
  }
  ChangeCurrentGameState(GameState::Gameplay);
}

void GameManager::GameplayController_OnGameplayFinished(bool success) {
  ChangeCurrentGameState(success ? GameState::FinishSuccess : GameState::FinishFail);
}

void GameManager::OpenMenu() { ChangeCurrentGameState(GameState::Menu, NextLevelCallback()); }
void GameManager::FullyFinishGameplay() { ChangeCurrentGameState(GameState::Menu, NextLevelCallback()); }
void GameManager::ReturnMenu() { FullyFinishGameplay(); }

void GameManager::RetryGameplay() {
  if (GameplayController* gc = gameplayController.Get()) {
    gc->IsActive = true;
    gc->NextLevel();
  }
  ChangeCurrentGameState(GameState::Menu, NextLevelCallback());
}

bool GameManager::IsVibrationEnabled() const {
  // A missing key counts as on; a stored value other than 1 counts as off.
  return Ctx().stores().preferences().GetInt(PlayerPrefKeys::IsVibrationEnabled, 1) == 1;
}

void GameManager::SetIsVibrationEnabled(bool enabled) {
  if (enabled == IsVibrationEnabled()) return;
  Ctx().stores().preferences().SetInt(PlayerPrefKeys::IsVibrationEnabled, enabled ? 1 : 0);
  VibrationSettingChanged(enabled);
}

void GameManager::VibrationSettingChanged(bool enabled) { Ctx().haptics().SetActive(enabled); }
