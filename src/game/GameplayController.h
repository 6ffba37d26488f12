// One gameplay run: active or finished, the level stepping around it, and the play-time
// counter (stored in 10 s steps under the preferences float "Playtime").
#pragma once
#include <cstdint>
#include <functional>

#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/schedule/Routine.h"

class CameraController;
class CustomerPool;
class LevelController;

class GameplayController : public Component {
  NC_CLASS(GameplayController)
 public:
  static constexpr const char* Playtime = "Playtime";

  bool IsActive = false;
  int32_t currentLevelID() const { return _currentLevelID; }  // 0: part of the starter pile's key

  Ref<LevelController> levelController;
  Ref<CameraController> cameraController;
  Ref<CustomerPool> customerPool;  // read by the customer spawner at its start

  Event<bool> OnGameplayFinished;  // (success)
  Event<> OnGameplayStarted;

  void StartGameplay();
  void RetryGameplay();
  void NextLevel();
  void RestartLevel();
  void FinishGameplay(bool success, float delay, std::function<void()> onFinished = {});
  void PrevLevel();

  float playtime() const { return _playtime; }

  void Awake() override;
  void Start() override;

 private:
  Routine PlaytimeRoutine();
  float _playtime = 0;
  int32_t _currentLevelID = 0;
};
