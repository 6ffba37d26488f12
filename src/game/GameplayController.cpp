/*
 * Starts and ends a gameplay run and counts play time. Starting raises the active flag and an
 * event; finishing clears the flag at once, while the result event follows after a delay.
 * Separately, a routine begun in Start adds to the stored play time and reports full minutes.
 */
#include "game/GameplayController.h"

#include "customers/CustomerPool.h"
#include "player/CameraController.h"

#include <cmath>
#include <string>

#include "levels/LevelController.h"
#include "platform/services/Analytics.h"
#include "platform/core/Context.h"
#include "platform/services/Haptics.h"
#include "platform/stores/Preferences.h"
#include "platform/schedule/Scheduler.h"
#include "platform/stores/Stores.h"

NC_REGISTER(GameplayController, Component) {
  b.Field("levelController", &GameplayController::levelController);
  b.Field("cameraController", &GameplayController::cameraController);
  b.Field("customerPool", &GameplayController::customerPool);
}

void GameplayController::Awake() { _playtime = Ctx().stores().preferences().GetFloat(Playtime, 0); }

void GameplayController::Start() {
  Ctx().analytics().Start();  // a repeated start is ignored by the SDK
  Ctx().scheduler().StartRoutine(*this, PlaytimeRoutine());
}

Routine GameplayController::PlaytimeRoutine() {
  float r = std::fmod(_playtime, 10.f);
  // A stored total of 0 or 40 leaves no remainder, and the first wait is then a full 10 seconds.
  if (r == 0) r = 10;
  for (;;) {
    co_await routine::WaitSeconds(r);
    _playtime += r;
    // Counting from 0 in tens stays exact in a float, so comparing with 0 works: 50 sends nothing,
    // 60 and 120 send an event.
    if (std::fmod(_playtime, 60.f) == 0)
      Ctx().analytics().DesignEvent("PlaytimeReached:", int64_t(_playtime));
    // Saved after each step, so a first session that ends at 47 seconds has stored 40.
    Ctx().stores().preferences().SetFloat(Playtime, _playtime);
    r = 10;
  }
}

void GameplayController::StartGameplay() {
  IsActive = true;
  OnGameplayStarted.Raise();
}

void GameplayController::RetryGameplay() {
  IsActive = true;
  NextLevel();
}

void GameplayController::NextLevel() {
  if (CameraController* camera = cameraController.Get()) camera->ActivateStartCamera();
  if (LevelController* lc = levelController.Get()) lc->PrepareNewLevel();
}

void GameplayController::RestartLevel() { NextLevel(); }

void GameplayController::FinishGameplay(bool success, float delay, std::function<void()> onFinished) {
  IsActive = false;
  // A win moves the level on before the delay, so OnGameplayFinished listeners already read the
  // next number; a loss keeps the level.
  if (success)
    if (LevelController* lc = levelController.Get()) lc->IncreaseLevel(false);
  Ref<GameplayController> self = this;
  Ctx().scheduler().DelayedCall(
      delay,
      [self, success, onFinished] {
        // The caller's callback runs even if the controller is gone by then; only the event needs
        // it.
        if (onFinished) onFinished();
        if (GameplayController* g = self.Get()) g->OnGameplayFinished.Raise(success);
        Ctx().haptics().Pulse(success ? Haptics::Kind::Success : Haptics::Kind::Failure);
      },
      Scheduler::TimeBase::Unscaled);
}

void GameplayController::PrevLevel() {
  if (LevelController* lc = levelController.Get()) lc->DecreaseLevel();
  // Raised at once and without touching IsActive; GameManager answers it by entering
  // FinishSuccess, as after a win.
  OnGameplayFinished.Raise(true);
  Ctx().haptics().Pulse(Haptics::Kind::Success);
}
