// The scene-wide owner of the game state. Every change goes through
// ChangeCurrentGameState and is announced with OnGameStateChanged, or, for the changes
// listed in fadeTransitionList, with OnGameStateFaded: the fade's subscriber runs the
// completion step when the screen is covered, which then announces the change.
#pragma once
#include <functional>
#include <vector>

#include "game/Event.h"
#include "game/GameState.h"
#include "platform/core/Component.h"
#include "ui/PanelTransition.h"

class GameplayController;
class GameData;

class GameManager : public Component {
  NC_CLASS(GameManager)
 public:
  static GameManager* Instance();

  Event<GameState, GameState> OnGameStateChanged;                  // (old, new)
  Event<GameState, std::function<void()>> OnGameStateFaded;        // (new, completion)

  Ref<GameplayController> gameplayController;
  std::vector<PanelTransition> fadeTransitionList;
  Ref<GameData> gameData;
  bool handActive = true;  // false keeps the tutorial hand hidden

  GameState CurrentGameState() const { return _currentGameState; }
  bool IsVibrationEnabled() const;
  void SetIsVibrationEnabled(bool enabled);
  void VibrationSettingChanged(bool enabled);

  void ChangeCurrentGameState(GameState newGameState, std::function<void()> onCompleteCallBack = {});
  bool CheckIsFade(GameState oldGameState, GameState newGameState) const;

  void StartGameplay();
  void GameplayController_OnGameplayFinished(bool success);
  void OpenMenu();
  void FullyFinishGameplay();
  void ReturnMenu();
  void RetryGameplay();

  void Awake() override;
  void Start() override;

 private:
  std::function<void()> NextLevelCallback();
  GameState _currentGameState = GameState::None;
};
