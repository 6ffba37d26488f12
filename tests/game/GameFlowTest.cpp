// The game flow: start-up, state changes with and without a fade, finishing and stepping
// levels, the play-time counter, the vibration setting and the social SDK hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/FacebookInitializer.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/LevelSaveData.h"
#include "game/PlayerPrefKeys.h"
#include "levels/LevelController.h"
#include "player/CameraController.h"
#include "platform/view/VirtualCamera.h"
#include "platform/services/Analytics.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/services/Haptics.h"
#include "platform/base/Log.h"
#include "platform/stores/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/services/SocialSdk.h"
#include "platform/stores/Stores.h"
#include "platform/base/Time.h"

namespace {

// Plain pointers to components that belong to the scene, so they are usable only while that
// scene's Context lives.
struct Spine {
  GameManager* gm = nullptr;
  GameplayController* gc = nullptr;
  LevelController* lc = nullptr;
};

// Builds the three linked components most tests here need. Each entry in `fades` is a from/to pair
// of states whose change goes through a fade; with the default empty list every change is
// immediate. The links and the fade list are set inside the batch because start-up work has
// already run when this returns: the first test sees Instance() and the social SDK ready without
// running a frame.
Spine BuildSpine(Scene& scene, std::vector<PanelTransition> fades = {}) {
  Spine s;
  scene.BeginBatch();
  s.gm = &scene.CreateObject("GameManager").AddComponent<GameManager>();
  s.gc = &scene.CreateObject("Gameplay").AddComponent<GameplayController>();
  s.lc = &scene.CreateObject("Levels").AddComponent<LevelController>();
  s.gm->gameplayController = s.gc;
  s.gm->fadeTransitionList = std::move(fades);
  s.gc->levelController = s.lc;
  scene.EndBatch();
  return s;
}

class GameFlow : public ::testing::Test {
 protected:
  // Capture starts before any spine is built, so lines logged during start-up can be checked too.
  GameFlow() { ctx.log().StartCapture(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(1 / 60.f);
  }
  // Adding 0.5 before the cut to int rounds to the nearest frame: 1.9 seconds become 114 frames,
  // even if the float product lands just under a whole number.
  void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
  // Only changes made after this call are logged, so tests call it once their set-up changes are
  // done. Handlers and callbacks append to the same list, which makes their relative order
  // checkable.
  void Record(GameManager& gm) {
    gm.OnGameStateChanged.Subscribe([this](GameState o, GameState n) {
      events.push_back(std::string("changed ") + GameStateName(o) + "->" + GameStateName(n));
    });
  }
  Context ctx;
  std::vector<std::string> events;
};

TEST_F(GameFlow, StartUpSetsFrameRateStartsServicesAndRequestsLoading) {
  Spine s = BuildSpine(ctx.scene());
  EXPECT_EQ(GameManager::Instance(), s.gm);
  EXPECT_EQ(ctx.time().targetFrameRate, 60);
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::None);
  EXPECT_EQ(ctx.social().initCalls(), 1);
  EXPECT_TRUE(ctx.social().IsInitialized());
  EXPECT_TRUE(ctx.log().Contains("Facebook SDK Initialized"));
  EXPECT_TRUE(ctx.analytics().started());
  Record(*s.gm);
  // The state stays None until the first frame, which requests Loading. Tests that need a settled
  // start therefore run one frame first.
  Frames(1);
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::Loading);
  EXPECT_EQ(events, std::vector<std::string>{"changed None->Loading"});
}

TEST_F(GameFlow, UnfadedChangeAnnouncesAtOnceThenRunsTheCallback) {
  Spine s = BuildSpine(ctx.scene());
  Record(*s.gm);
  // No fade pair is listed, so the handlers and then the callback have all run by the time the
  // call returns.
  s.gm->ChangeCurrentGameState(GameState::Menu, [&] { events.push_back("callback"); });
  EXPECT_EQ(events, (std::vector<std::string>{"changed None->Menu", "callback"}));
  // Every request is carried out, also to the same state.
  s.gm->ChangeCurrentGameState(GameState::Menu);
  EXPECT_EQ(events.back(), "changed Menu->Menu");
}

TEST_F(GameFlow, FadedChangeAnnouncesOnlyWhenTheFadeCompletes) {
  Spine s = BuildSpine(ctx.scene(), {{GameState::Menu, GameState::Gameplay}});
  s.gm->ChangeCurrentGameState(GameState::Menu);
  Record(*s.gm);
  // The test plays the part of the fade screen: it keeps the completion it is handed and decides
  // when the fade ends.
  std::function<void()> completion;
  s.gm->OnGameStateFaded.Subscribe([&](GameState n, std::function<void()> done) {
    events.push_back(std::string("faded ") + GameStateName(n));
    completion = std::move(done);
  });
  s.gm->ChangeCurrentGameState(GameState::Gameplay, [&] { events.push_back("callback"); });
  // The state itself switches at the start of the fade; only the announcement and the callback
  // wait for the completion.
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::Gameplay);
  EXPECT_EQ(events, std::vector<std::string>{"faded Gameplay"});
  ASSERT_TRUE(completion);
  completion();
  EXPECT_EQ(events, (std::vector<std::string>{"faded Gameplay", "changed Menu->Gameplay", "callback"}));
}

TEST_F(GameFlow, FadedChangeWithoutFadeSubscriberChangesStateSilently) {
  Spine s = BuildSpine(ctx.scene(), {{GameState::Menu, GameState::Gameplay}});
  s.gm->ChangeCurrentGameState(GameState::Menu);
  Record(*s.gm);
  bool ran = false;
  // With nobody subscribed to the fade there is nobody to call the completion, so neither the
  // announcement nor the callback happens. A listed fade pair therefore needs a subscriber that
  // calls it.
  s.gm->ChangeCurrentGameState(GameState::Gameplay, [&] { ran = true; });
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::Gameplay);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(ran);
}

TEST_F(GameFlow, StartGameplayActivatesTheRunBeforeTheStateChange) {
  Spine s = BuildSpine(ctx.scene());
  Frames(1);
  Record(*s.gm);
  // IsActive is sampled inside the handler, because checking it after StartGameplay returns would
  // not show which came first.
  s.gc->OnGameplayStarted.Subscribe([&] { events.push_back(s.gc->IsActive ? "started active" : "started inactive"); });
  s.gm->StartGameplay();
  EXPECT_EQ(events, (std::vector<std::string>{"started active", "changed Loading->Gameplay"}));
}

TEST_F(GameFlow, FinishGameplayStepsTheLevelAtOnceAndFinishesAfterRealTimeDelay) {
  Spine s = BuildSpine(ctx.scene());
  Frames(1);
  s.gm->StartGameplay();
  Record(*s.gm);
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 1);
  // The pulse count is read inside the callback: 0 there and 1 afterwards shows that the haptic
  // pulse comes after onFinished. The run is made inactive and the level stepped from 1 to 2
  // before any frame passes.
  s.gc->FinishGameplay(true, 2, [&] { events.push_back("onFinished pulses=" + std::to_string(ctx.haptics().pulses().size())); });
  EXPECT_FALSE(s.gc->IsActive);
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 2);
  ctx.time().timeScale = 0;  // the delay ignores the time scale
  // 1.9 and then 0.2 seconds, 114 and 12 frames, straddle the 2 second delay: nothing may happen
  // in the first part and everything must in the second.
  Seconds(1.9f);
  EXPECT_TRUE(events.empty());
  Seconds(0.2f);
  ASSERT_EQ(events, (std::vector<std::string>{"onFinished pulses=0", "changed Gameplay->FinishSuccess"}));
  ASSERT_EQ(ctx.haptics().pulses().size(), 1u);
  EXPECT_EQ(ctx.haptics().pulses()[0].kind, Haptics::Kind::Success);
}

TEST_F(GameFlow, FailedRunPulsesFailureAndSwitchedOffHapticsDoNotVibrate) {
  Spine s = BuildSpine(ctx.scene());
  Frames(1);
  s.gm->SetIsVibrationEnabled(false);
  s.gc->FinishGameplay(false, 0);
  // Even a delay of 0 is given frames to finish in, unlike PrevLevel below, which is checked
  // without running any.
  Frames(2);
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::FinishFail);
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 1);
  ASSERT_EQ(ctx.haptics().pulses().size(), 1u);
  EXPECT_EQ(ctx.haptics().pulses()[0].kind, Haptics::Kind::Failure);
  // A pulse requested while vibration is off is still recorded, with played set to false, so the
  // count alone does not tell whether the device vibrated.
  EXPECT_FALSE(ctx.haptics().pulses()[0].played);
}

TEST_F(GameFlow, PrevLevelFinishesSuccessAtOnceWithAPulse) {
  Spine s = BuildSpine(ctx.scene());
  Frames(1);
  Save::LevelSaveData::SetLevel(3);
  // Going back from level 3 to 2 also ends in FinishSuccess, within the call itself.
  s.gc->PrevLevel();
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::FinishSuccess);
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 2);
  ASSERT_EQ(ctx.haptics().pulses().size(), 1u);
  EXPECT_EQ(ctx.haptics().pulses()[0].kind, Haptics::Kind::Success);
}

// NextLevel cuts the rig to the start camera, so the camera shows when it ran.
TEST_F(GameFlow, ReturnMenuAndRetryRunNextLevel) {
  Spine s = BuildSpine(ctx.scene());
  ctx.scene().BeginBatch();
  auto& rig = ctx.scene().CreateObject("CameraRig").AddComponent<CameraController>();
  rig.startCamera = ctx.scene().CreateObject("Start").AddComponent<VirtualCamera>();
  rig.gameCamera = ctx.scene().CreateObject("Game").AddComponent<VirtualCamera>();
  s.gc->cameraController = rig;
  ctx.scene().EndBatch();
  using Cam = CameraController::CameraType;
  Frames(1);
  Record(*s.gm);
  s.gm->StartGameplay();
  ASSERT_EQ(rig.activeCameraType, Cam::GameCamera);
  s.gm->ReturnMenu();
  EXPECT_EQ(s.gm->CurrentGameState(), GameState::Menu);
  EXPECT_EQ(rig.activeCameraType, Cam::StartCamera);  // the callback ran

  // Retry runs it once before the change and once as the change's callback: a listener
  // that moves the rig back to the game camera at the change sees the first run, and the
  // second one undoes the listener.
  s.gm->StartGameplay();
  // Cleared by hand so that the later check proves RetryGameplay turns it on again, rather than
  // finding it left over from StartGameplay.
  s.gc->IsActive = false;
  std::vector<Cam> atChange;
  // Subscribed after the second StartGameplay, so atChange receives the retry's change alone.
  s.gm->OnGameStateChanged.Subscribe([&](GameState, GameState) {
    atChange.push_back(rig.activeCameraType);
    rig.ActivateGameCamera();
  });
  s.gm->RetryGameplay();
  EXPECT_TRUE(s.gc->IsActive);
  EXPECT_EQ(atChange, std::vector<Cam>{Cam::StartCamera});
  EXPECT_EQ(rig.activeCameraType, Cam::StartCamera);
  EXPECT_EQ(events, (std::vector<std::string>{"changed Loading->Gameplay", "changed Gameplay->Menu",
                                              "changed Menu->Gameplay", "changed Gameplay->Menu"}));
}

TEST_F(GameFlow, VibrationSettingIsStoredOnlyWhenItChanges) {
  Spine s = BuildSpine(ctx.scene());
  Preferences& prefs = ctx.stores().preferences();
  Frames(1);
  EXPECT_TRUE(s.gm->IsVibrationEnabled());
  EXPECT_TRUE(ctx.haptics().IsActive());
  s.gm->SetIsVibrationEnabled(true);
  // Setting the value it already has writes nothing, so a missing key goes on meaning the default,
  // which is on.
  EXPECT_FALSE(prefs.HasKey("IsVibrationEnabled"));
  s.gm->SetIsVibrationEnabled(false);
  EXPECT_EQ(prefs.GetInt("IsVibrationEnabled", -1), 0);
  EXPECT_FALSE(ctx.haptics().IsActive());
}

TEST_F(GameFlow, StoredVibrationOffIsAppliedBeforeTheFirstFrame) {
  // The preference has to be stored before the spine is built, since start-up is what applies it
  // to the haptics.
  ctx.stores().preferences().SetInt("IsVibrationEnabled", 0);
  BuildSpine(ctx.scene());
  Frames(1);
  EXPECT_FALSE(ctx.haptics().IsActive());
}

// One run of the play-time counter: the total saved beforehand (0 leaves the key unwritten), the
// seconds to run, the analytics texts expected and the total saved afterwards.
struct PlaytimeCase {
  float stored;
  float seconds;
  std::vector<std::string> events;
  float storedAfter;
};

TEST_F(GameFlow, PlaytimeCountsInTenSecondStepsAndReportsEachMinute) {
  // Totals are saved at multiples of ten: 59.5 seconds from zero save 50, and a stored 55 reaches
  // 60 after 5 more seconds, not 10. A minute is reported when the total arrives at it, so
  // starting from a stored 60 does not report 60 again.
  std::vector<PlaytimeCase> cases{
      {0, 59.5f, {}, 50},
      {0, 60.5f, {"PlaytimeReached:60"}, 60},
      {50, 10.5f, {"PlaytimeReached:60"}, 60},
      {60, 10.5f, {}, 70},
      {60, 60.5f, {"PlaytimeReached:120"}, 120},
      {55, 5.5f, {"PlaytimeReached:60"}, 60},
  };
  for (const PlaytimeCase& c : cases) {
    // Each case gets its own Context, so no saved total or sent event carries over from the case
    // before.
    Context run;
    run.log().StartCapture();
    if (c.stored != 0) run.stores().preferences().SetFloat("Playtime", c.stored);
    BuildSpine(run.scene());
    for (int i = 0; i < int(c.seconds * 60 + 0.5f); ++i) run.RunFrame(1 / 60.f);
    std::vector<std::string> sent;
    for (const auto& e : run.analytics().sent()) sent.push_back(e.text);
    EXPECT_EQ(sent, c.events) << "stored " << c.stored << " after " << c.seconds << " s";
    EXPECT_EQ(run.stores().preferences().GetFloat("Playtime", -1), c.storedAfter) << "stored " << c.stored;
  }
}

TEST_F(GameFlow, PlaytimePausesWhileTimeScaleIsZero) {
  BuildSpine(ctx.scene());
  ctx.time().timeScale = 0;
  // Thirty seconds would be three saved steps at normal speed, so a missing key shows that none of
  // this time was counted.
  Seconds(30);
  EXPECT_FALSE(ctx.stores().preferences().HasKey("Playtime"));
  ctx.time().timeScale = 1;
  Seconds(10.5f);
  EXPECT_EQ(ctx.stores().preferences().GetFloat("Playtime", -1), 10);
}

TEST_F(GameFlow, LevelNumberStartsAtOneAndNeverStepsBelowIt) {
  Preferences& prefs = ctx.stores().preferences();
  EXPECT_EQ(Save::LevelSaveData::GetLevel(), 1);
  // Reading the level stores the starting value: the fallback of -1 would come back if GetLevel
  // had not written the key.
  EXPECT_EQ(prefs.GetInt("Level", -1), 1);
  EXPECT_EQ(Save::LevelSaveData::DecreaseLevel(), 1);
  EXPECT_EQ(Save::LevelSaveData::IncreaseLevel(), 2);
  // Both classes work on the same stored level, so a step made through one is seen through the
  // other.
  EXPECT_EQ(PlayerPrefKeys::GetLevel(), 2);
  EXPECT_EQ(PlayerPrefKeys::IncreaseLevel(), 3);
  EXPECT_EQ(PlayerPrefKeys::GetCoin(), 0);
  EXPECT_TRUE(prefs.HasKey("Coin"));
  PlayerPrefKeys::SetCoin(4);
  EXPECT_EQ(PlayerPrefKeys::GetCoin(), 4);
  PlayerPrefKeys::ResetGameData();
  EXPECT_FALSE(prefs.HasKey("Level"));
}

TEST_F(GameFlow, SocialSdkAlreadyInitialisedOnlyReportsActivation) {
  // Initialising the SDK directly, with no spine built, makes the Initialize call below the second
  // one; the init count must stay at 1.
  ctx.social().Init([] {}, [](bool) {});
  int activations = ctx.social().activations();
  ctx.log().StartCapture();
  size_t lines = ctx.log().captured().size();
  PelmoSDK::FacebookInitializer::Initialize();
  EXPECT_EQ(ctx.social().initCalls(), 1);
  EXPECT_EQ(ctx.social().activations(), activations + 1);
  EXPECT_EQ(ctx.log().captured().size(), lines);
}

TEST_F(GameFlow, SocialSdkFailureIsLoggedAndHidingPausesTheGame) {
  ctx.social().settings.outcome = SocialSdk::Outcome::Fail;
  PelmoSDK::FacebookInitializer::Initialize();
  // Reported as information: the game goes on without the SDK, nothing is wrong with it.
  const auto& lines = ctx.log().captured();
  auto failed = std::find_if(lines.begin(), lines.end(),
                             [](const Log::Line& l) { return l.text == "Failed to Initialize the Facebook SDK"; });
  ASSERT_NE(failed, lines.end());
  EXPECT_EQ(failed->level, Log::Level::Info);
  EXPECT_EQ(ctx.social().activations(), 0);
  // The argument tells whether the game is shown, not hidden: false stops time and true sets the
  // scale back to 1.
  PelmoSDK::FacebookInitializer::OnHideGame(false);
  EXPECT_EQ(ctx.time().timeScale, 0);
  PelmoSDK::FacebookInitializer::OnHideGame(true);
  EXPECT_EQ(ctx.time().timeScale, 1);
}

}  // namespace
