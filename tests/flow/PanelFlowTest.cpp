// The screen side of the game flow: state panels, the tap-to-start button, the currency
// panel rule, faded transitions, the level label and the in-world item boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/base/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/view/Animator.h"
#include "platform/view/ParticleEffect.h"
#include "support/ShownRows.h"
#include "ui/GenericInGameResourceUI.h"
#include "ui/InGameResourceItem.h"
#include "ui/LevelTextSetter.h"
#include "ui/UIManager.h"
#include "ui/UIPanel.h"
#include "ui/panels/CurrencyPanel.h"
#include "ui/panels/FadePanel.h"
#include "ui/panels/FinishFailPanel.h"
#include "ui/panels/FinishSuccessPanel.h"
#include "ui/panels/GameplayPanel.h"
#include "ui/panels/LoadingPanel.h"
#include "ui/panels/MenuPanel.h"

namespace {

using namespace UI;
using namespace UI::Panels;

// Plain pointers into the object tree that BuildClub makes in the fixture's scene. A Club owns
// nothing and deletes nothing, so it is of use only while that scene and its objects live, which
// here means within one test body.
struct Club {
  GameManager* gm = nullptr;
  GameplayController* gc = nullptr;
  UIManager* ui = nullptr;
  UIPanel* currency = nullptr;
  FadePanel* fade = nullptr;
  Text* levelLabel = nullptr;
};

// The CanvasGroup goes on together with the panel because Alpha and TakesTouches read it from the
// panel's own object and do not check for null.
template <class P>
P& Panel(Scene& scene, Transform& parent, const char* name) {
  GameObject& o = scene.CreateObject(name, &parent);
  o.AddComponent<CanvasGroup>();
  return o.AddComponent<P>();
}

// Everything is created and wired inside one batch, so each reference is set before EndBatch
// closes it. The first test reads allPanels() without running a frame, so that list must be ready
// when this returns. With the default empty list no state change is faded.
Club BuildClub(Scene& scene, std::vector<PanelTransition> fades = {}) {
  Club c;
  scene.BeginBatch();
  c.gm = &scene.CreateObject("GameManager").AddComponent<GameManager>();
  c.gc = &scene.CreateObject("Gameplay").AddComponent<GameplayController>();
  auto& lc = scene.CreateObject("Levels").AddComponent<LevelController>();
  c.gm->gameplayController = c.gc;
  // The game manager and the UI manager get the same list. Give it to only one of them and the two
  // would disagree on which changes wait for the screen to be covered.
  c.gm->fadeTransitionList = fades;
  c.gc->levelController = lc;
  GameObject& canvas = scene.CreateObject("Canvas");
  c.ui = &canvas.AddComponent<UIManager>();
  c.ui->gameManager = c.gm;
  c.ui->fadeTransitionList = fades;
  Transform& t = canvas.transform();
  c.ui->loadingPanel = Panel<LoadingPanel>(scene, t, "Loading");
  auto& menu = Panel<MenuPanel>(scene, t, "Menu");
  menu.tapToStartButton = scene.CreateObject("TapToStart", &menu.transform()).AddComponent<Button>();
  c.ui->menuPanel = menu;
  c.ui->gameplayPanel = Panel<GameplayPanel>(scene, t, "Gameplay");
  auto& success = Panel<FinishSuccessPanel>(scene, t, "FinishSuccess");
  success.confettiLeft = scene.CreateObject("ConfettiLeft", &success.transform()).AddComponent<ParticleEffect>();
  success.confettiRight = scene.CreateObject("ConfettiRight", &success.transform()).AddComponent<ParticleEffect>();
  Animator& emoji = scene.CreateObject("Emoji", &success.transform()).AddComponent<Animator>();
  emoji.states.resize(2);
  // The finish test asks for the state named "Emoji"; a second state beside it lets that check
  // tell which of the two is playing.
  emoji.states[0].name = "Idle";
  emoji.states[1].name = "Emoji";
  success.emoji = emoji;
  c.ui->finishSuccessPanel = success;
  c.ui->finishFailPanel = Panel<FinishFailPanel>(scene, t, "FinishFail");
  auto& currency = Panel<CurrencyPanel>(scene, t, "Currency");
  c.currency = &currency;
  c.ui->currencyPanel = currency;
  GameObject& fadeObject = scene.CreateObject("Fade", &t);
  // The fade object is built by hand rather than through Panel, so that its group can start at
  // alpha 0 before the FadePanel is added.
  fadeObject.AddComponent<CanvasGroup>().alpha = 0;
  c.fade = &fadeObject.AddComponent<FadePanel>();
  c.fade->fullImage = scene.CreateObject("Full", &fadeObject.transform()).AddComponent<Image>();
  c.ui->fadePanel = *c.fade;
  GameObject& label = scene.CreateObject("LevelLabel", &t);
  c.levelLabel = &label.AddComponent<Text>();
  // A placeholder that no real level would produce, so a test can see whether LevelTextSetter has
  // written the label yet.
  c.levelLabel->text = "LEVEL ?";
  label.AddComponent<LevelTextSetter>().text = *c.levelLabel;
  scene.EndBatch();
  return c;
}

float Alpha(const Component& c) { return c.gameObject().GetComponent<CanvasGroup>()->alpha; }
// True only when both flags are on. Expecting false therefore passes as soon as either one is off.
bool TakesTouches(const Component& c) {
  auto* g = c.gameObject().GetComponent<CanvasGroup>();
  return g->interactable && g->blocksRaycasts;
}

class PanelFlow : public ::testing::Test {
 protected:
  PanelFlow() { ctx.log().StartCapture(); }
  // Runs n frames of 1/60 s, so 30 frames are half a second. The frame counts in the tests below
  // are times on this clock.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(1 / 60.f);
  }
  Context ctx;
};

TEST_F(PanelFlow, AfterCreationEveryPanelIsTransparentAndLetsTouchesThrough) {
  Club c = BuildClub(ctx.scene());
  // Five are the state panels: loading, menu, gameplay, success and fail. The currency panel is
  // not in this list, which is why it is checked on its own below.
  ASSERT_EQ(c.ui->allPanels().size(), 5u);
  for (const auto& p : c.ui->allPanels()) {
    ASSERT_TRUE(p);
    EXPECT_EQ(Alpha(*p), 0) << p->name();
    EXPECT_FALSE(TakesTouches(*p)) << p->name();
  }
  EXPECT_EQ(Alpha(*c.currency), 0);
  EXPECT_FALSE(TakesTouches(*c.currency));
}

TEST_F(PanelFlow, LoadingThenMenuThenTapToStartReachesGameplay) {
  Club c = BuildClub(ctx.scene());
  std::vector<std::string> states;
  // Subscribed before the first frame, or the "None->Loading" step would be missed in the final
  // comparison.
  c.gm->OnGameStateChanged.Subscribe([&](GameState o, GameState n) {
    states.push_back(std::string(GameStateName(o)) + "->" + GameStateName(n));
  });
  Frames(1);
  UIPanel& loading = *c.ui->loadingPanel.Get();
  MenuPanel& menu = *c.ui->menuPanel.Get();
  EXPECT_EQ(Alpha(loading), 1);  // the loading panel shows at once
  EXPECT_TRUE(loading.IsShown);
  EXPECT_EQ(c.levelLabel->text, "LEVEL ?");  // the label subscribes before its first frame
  Frames(88);                                // 1.48 s
  EXPECT_EQ(c.gm->CurrentGameState(), GameState::Loading);
  // This makes 92 frames, or 1.53 s, while 89 were still too few: the menu has to arrive at about
  // 1.5 s.
  Frames(3);
  ASSERT_EQ(c.gm->CurrentGameState(), GameState::Menu);
  EXPECT_EQ(Alpha(loading), 0);
  EXPECT_FALSE(loading.IsShown);
  EXPECT_TRUE(c.currency->IsShown);  // leaving Loading shows the money
  EXPECT_EQ(c.levelLabel->text, "LEVEL 1");
  // The menu fades in over 0.2 s; its button reacts only once it is fully shown.
  Frames(5);
  // The menu opened one to three frames before the last check, so five more put the fade at 5 to 7
  // of its 12 frames, roughly 0.4 to 0.6. The wide bounds leave room for the exact frame and for
  // easing.
  float half = Alpha(menu);
  EXPECT_GT(half, 0.2f);
  EXPECT_LT(half, 0.8f);
  EXPECT_FALSE(menu.tapToStartButton->IsInteractable());
  Frames(10);
  EXPECT_EQ(Alpha(menu), 1);
  EXPECT_TRUE(menu.tapToStartButton->IsInteractable());
  // The runner finds the button through the UI manager.
  UIManager::Instance()->menuPanel->tapToStartButton->onClick.Invoke();
  // No frame runs between the click and these checks: without a faded pair the whole change
  // happens inside Invoke.
  EXPECT_EQ(c.gm->CurrentGameState(), GameState::Gameplay);
  EXPECT_TRUE(c.gc->IsActive);
  EXPECT_TRUE(c.ui->gameplayPanel->IsShown);
  EXPECT_FALSE(menu.IsShown);
  EXPECT_EQ(states, (std::vector<std::string>{"None->Loading", "Loading->Menu", "Menu->Gameplay"}));
}

TEST_F(PanelFlow, FadedChangeShowsTheNewPanelOnlyOnceTheScreenIsCovered) {
  Club c = BuildClub(ctx.scene(), {{GameState::Menu, GameState::Gameplay}});
  Frames(100);
  ASSERT_EQ(c.gm->CurrentGameState(), GameState::Menu);
  std::vector<std::string> order;
  c.gm->OnGameStateChanged.Subscribe([&](GameState, GameState n) {
    // The text records whether the gameplay panel was shown at the moment of the event, which pins
    // the order: listeners hear of the change first, then the panel appears.
    order.push_back(std::string("changed ") + GameStateName(n) + (c.ui->gameplayPanel->IsShown ? " shown" : " hidden"));
  });
  c.gm->StartGameplay();
  // CurrentGameState changes at once, but the event and the panels wait for the cover. Code that
  // needs the new screen must follow the event, not the state.
  EXPECT_EQ(c.gm->CurrentGameState(), GameState::Gameplay);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(Alpha(*c.fade), 1);  // the transition layer is up and blocks touches
  Frames(20);                    // 0.33 s: still covering
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(c.ui->gameplayPanel->IsShown);
  Frames(12);  // past 0.5 s: covered
  EXPECT_EQ(order, std::vector<std::string>{"changed Gameplay hidden"});
  EXPECT_TRUE(c.ui->gameplayPanel->IsShown);
  EXPECT_FALSE(c.ui->menuPanel->IsShown);
  // 67 frames since StartGameplay, or 1.12 s.
  Frames(35);  // cleared
  EXPECT_EQ(Alpha(*c.fade), 0);
  EXPECT_FALSE(c.fade->gameObject().GetComponent<CanvasGroup>()->blocksRaycasts);
}

TEST_F(PanelFlow, FinishPanelsPassBackToTheMenu) {
  Club c = BuildClub(ctx.scene());
  Frames(100);
  c.gm->StartGameplay();
  c.gc->FinishGameplay(true, 0);
  // The finish state is read two frames after FinishGameplay, not straight after the call.
  Frames(2);
  ASSERT_EQ(c.gm->CurrentGameState(), GameState::FinishSuccess);
  EXPECT_TRUE(c.ui->finishSuccessPanel->IsShown);
  FinishSuccessPanel& success = *c.ui->finishSuccessPanel.Get();
  EXPECT_EQ(success.confettiLeft->playCount(), 1u);
  EXPECT_EQ(success.confettiRight->playCount(), 1u);
  EXPECT_TRUE(success.emoji->IsInState("Emoji"));
  EXPECT_EQ(c.levelLabel->text, "LEVEL 2");
  c.gm->ReturnMenu();
  EXPECT_TRUE(c.ui->menuPanel->IsShown);
  EXPECT_FALSE(c.ui->finishSuccessPanel->IsShown);
}

TEST_F(PanelFlow, EnteringLoadingHidesTheCurrencyPanelWithAFade) {
  Club c = BuildClub(ctx.scene());
  Frames(100);
  ASSERT_TRUE(c.currency->IsShown);
  // The currency panel has been showing only since the loading ended, about ten frames ago. It
  // must reach full alpha first, or the fade out below would start from an unknown value.
  Frames(20);
  ASSERT_EQ(Alpha(*c.currency), 1);
  c.gm->ChangeCurrentGameState(GameState::Loading);
  // The shown flag and the touches go off in the same call, while the alpha takes more frames:
  // still above 0 after 5, at 0 after 20.
  EXPECT_FALSE(c.currency->IsShown);
  EXPECT_FALSE(TakesTouches(*c.currency));
  Frames(5);
  EXPECT_GT(Alpha(*c.currency), 0);
  Frames(15);
  EXPECT_EQ(Alpha(*c.currency), 0);
}

TEST_F(PanelFlow, EachFadeTypeCoversThenClearsInItsTime) {
  struct Case {
    FadePanel::FadeType type;
    // Both times count from the PlayFadeAnimation call: closedAt is when the first callback is
    // due, finishedAt the second.
    float closedAt, finishedAt;  // seconds
  };
  std::vector<Case> cases{{FadePanel::FadeType::VerticalFade, 0.5f, 1.0f},
                          {FadePanel::FadeType::HorizontalFade, 0.25f, 0.65f},
                          {FadePanel::FadeType::Grow, 0.25f, 0.5f + 1 / 60.f}};
  for (const Case& c : cases) {
    Scene& s = ctx.scene();
    s.BeginBatch();
    GameObject& o = s.CreateObject("Fade");
    o.AddComponent<RectTransform>().sizeDelta = {720, 1280};  // the shutters move inside a UI rectangle
    o.AddComponent<CanvasGroup>().alpha = 0;
    auto& fade = o.AddComponent<FadePanel>();
    fade.fadeType = c.type;
    fade.fullImage = s.CreateObject("Full", &o.transform()).AddComponent<Image>();
    fade.growImage = s.CreateObject("Grow", &o.transform()).AddComponent<Image>();
    fade.left = s.CreateObject("Left", &o.transform()).AddComponent<RectTransform>();
    fade.right = s.CreateObject("Right", &o.transform()).AddComponent<RectTransform>();
    s.EndBatch();
    int closedFrame = -1, finishedFrame = -1, frame = 0;
    // The callbacks capture frame by reference and so note the frame they run in. A callback that
    // never comes leaves -1, which is far from every expected time and fails the check.
    fade.PlayFadeAnimation([&] { closedFrame = frame; }, [&] { finishedFrame = frame; });
    EXPECT_EQ(o.GetComponent<CanvasGroup>()->alpha, 1);
    // Stops at the second callback or after 90 frames, 1.5 s, well over the longest case of 1.0 s.
    for (frame = 1; frame <= 90 && finishedFrame < 0; ++frame) ctx.RunFrame(1 / 60.f);
    int type = int(c.type);
    // The tolerance is in frames: 0.25 s is frame 15, and 14 to 16 pass. The finish below allows
    // two frames either way.
    EXPECT_NEAR(closedFrame / 60.f, c.closedAt, 1.5f / 60) << "type " << type;
    EXPECT_NEAR(finishedFrame / 60.f, c.finishedAt, 2.5f / 60) << "type " << type;
    EXPECT_EQ(o.GetComponent<CanvasGroup>()->alpha, 0) << "type " << type;
    if (c.type == FadePanel::FadeType::HorizontalFade) {
      EXPECT_EQ(fade.left->AnchoredPosition(), Vec2(-780, 0));  // the shutters are back out
      EXPECT_EQ(fade.right->AnchoredPosition(), Vec2(780, 0));
    }
    // The cases share one scene, so each fade object is destroyed and a frame run before the next
    // is built.
    s.Destroy(o);
    ctx.RunFrame(1 / 60.f);
  }
}

class Boards : public PanelFlow {
 protected:
  // SetItems is handed a vector of this test's own type, so the field names are part of what it
  // relies on.
  struct Line {
    CollectableType collectableType;
    int32_t needed;
  };
  Boards() {
    Scene& s = ctx.scene();
    s.BeginBatch();
    board = &MakeItemBoard(s, "Board");
    // The text given here is what Rows() prints before the count, as in "beer 2".
    board->inGameResourceItems[CollectableType::Beer] = "beer";
    board->inGameResourceItems[CollectableType::Money] = "money";
    s.EndBatch();
  }
  std::vector<std::string> Rows() { return ShownRows(*board); }
  GenericInGameResourceUI* board = nullptr;
};

TEST_F(Boards, RowsCountDownAndVanishAtZero) {
  board->SetItems(std::vector<Line>{{CollectableType::Beer, 2}, {CollectableType::Money, 5}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"beer 2", "money 5"}));
  board->RemoveItem(CollectableType::Beer);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"beer 1", "money 5"}));
  board->RemoveItem(CollectableType::Beer);
  board->RemoveItem(CollectableType::Beer);  // no row any more: ignored
  // Takes three at once, 5 - 3 = 2; without a count RemoveItem takes one.
  board->RemoveItem(CollectableType::Money, 3);
  EXPECT_EQ(Rows(), std::vector<std::string>{"money 2"});
  board->RemoveItem(CollectableType::Money, 3);  // -1: the row goes
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(board->items().Count(), 0u);
}

TEST_F(Boards, ShowGrowsAndHideReturnsToRestingScale) {
  // Both ways of hiding must end at 1 although the board starts at 2, so the resting scale cannot
  // be taken from whatever the transform holds when Show is called.
  board->transform().localScale = Vec3(2);
  board->Show();
  // Hide(false) comes in the same frame as Show and has 31 frames, about 0.52 s, to settle.
  board->Hide(false);
  Frames(31);
  EXPECT_NEAR(board->transform().localScale.x, 1, 1e-4);
  board->Show();
  Frames(10);
  EXPECT_GT(board->transform().localScale.x, 1.01f);
  // Hide(true) must reach the resting scale within the call, in the middle of the growth. The 40
  // frames after it give a grow tween left running time to show itself.
  board->Hide(true);
  EXPECT_EQ(board->transform().localScale, Vec3(1));
  Frames(40);
  EXPECT_EQ(board->transform().localScale, Vec3(1));  // the grow tween was stopped
}

}  // namespace
