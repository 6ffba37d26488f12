/*
 * Maps game states to screen panels and keeps the fade and money panels apart from that switching.
 * A state event from the game manager opens the matching panel directly, unless its pair of states
 * is listed as faded; then OnGameStateFade opens it once the screen is covered. Awake must run
 * first, since it collects the panels and subscribes to both events.
 */
#include "ui/UIManager.h"

#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "ui/UIPanel.h"
#include "ui/panels/CurrencyPanel.h"
#include "ui/panels/FadePanel.h"
#include "ui/panels/FinishFailPanel.h"
#include "ui/panels/FinishSuccessPanel.h"
#include "ui/panels/GameplayPanel.h"
#include "ui/panels/LoadingPanel.h"
#include "ui/panels/MenuPanel.h"

namespace UI {

namespace {
struct State {
  Ref<UIManager> instance;
};
}  // namespace

NC_REGISTER(UIManager, Component) {
  b.Field("gameManager", &UIManager::gameManager);
  b.Field("loadingPanel", &UIManager::loadingPanel);
  b.Field("menuPanel", &UIManager::menuPanel);
  b.Field("gameplayPanel", &UIManager::gameplayPanel);
  b.Field("finishSuccessPanel", &UIManager::finishSuccessPanel);
  b.Field("finishFailPanel", &UIManager::finishFailPanel);
  b.Field("fadePanel", &UIManager::fadePanel);
  b.Field("fadeTransitionList", &UIManager::fadeTransitionList);
  b.Field("currencyPanel", &UIManager::currencyPanel);
}

UIManager* UIManager::Instance() { return Ctx().Statics<State>().instance.Get(); }

void UIManager::Awake() {
  Ctx().Statics<State>().instance = this;
  // The fade and money panels are left out, so HideAllPanels doesn't touch them.
  _allPanels = {Ref<UIPanel>::FromHandle(loadingPanel.handle()), Ref<UIPanel>::FromHandle(menuPanel.handle()),
                Ref<UIPanel>::FromHandle(gameplayPanel.handle()), Ref<UIPanel>::FromHandle(finishSuccessPanel.handle()),
                Ref<UIPanel>::FromHandle(finishFailPanel.handle())};
  // Forced because `IsShown` starts false, and an unforced call would skip every panel.
  HideAllPanels(true);
  // Calls the hook rather than HidePanel, so the panel goes dark without raising OnPanelHidden.
  if (UIPanel* c = currencyPanel.Get()) c->OnHidePanel(false);
  GameManager* gm = gameManager.Get();
  if (!gm) {
    Ctx().log().Error("UIManager on " + gameObject().Path() + " has no gameManager; no panel will follow the game state");
    return;
  }
  Ref<UIManager> self = this;
  gm->OnGameStateChanged.Subscribe([self](GameState o, GameState n) {
    if (UIManager* m = self.Get()) m->OnGameStateChanged(o, n);
  });
  gm->OnGameStateFaded.Subscribe([self](GameState s, std::function<void()> done) {
    if (UIManager* m = self.Get()) m->OnGameStateFade(s, std::move(done));
  });
}

// Takes a copy that replaces the list set in content; later edits to the manager's list are not
// seen here.
void UIManager::Start() {
  if (GameManager* gm = gameManager.Get()) fadeTransitionList = gm->fadeTransitionList;
}

void UIManager::OnGameStateChanged(GameState oldGameState, GameState newGameState) {
  CheckStateForCurrencyPanel(oldGameState, newGameState);
  if (!CheckIsFade(oldGameState, newGameState)) OpenNewPanel(newGameState);
}

void UIManager::OnGameStateFade(GameState gameState, std::function<void()> onComplete) {
  Ref<UIManager> self = this;
  // `onComplete` runs first, so its changes are in place when the panel opens, and it runs even if
  // this manager is gone by then.
  auto closed = [self, gameState, onComplete] {
    if (onComplete) onComplete();
    if (UIManager* m = self.Get()) m->OpenNewPanel(gameState);
  };
  if (Panels::FadePanel* fade = fadePanel.Get()) {
    fade->PlayFadeAnimation(closed, {});
  } else {
    // Without the fade the change would never be announced; carry it out unfaded.
    Ctx().log().Error("UIManager on " + gameObject().Path() + " has no fadePanel; the faded change to " +
                      GameStateName(gameState) + " runs without a fade");
    closed();
  }
}

// Matches the ordered pair: an entry for Menu to Gameplay does not cover Gameplay to Menu.
bool UIManager::CheckIsFade(GameState oldGameState, GameState newGameState) const {
  for (const PanelTransition& t : fadeTransitionList)
    if (t.oldState == oldGameState && t.newState == newGameState) return true;
  return false;
}

// Loading to Menu shows the money panel, a change into Loading fades it out, and Menu to Gameplay
// leaves it alone.
void UIManager::CheckStateForCurrencyPanel(GameState oldGameState, GameState newGameState) {
  UIPanel* c = currencyPanel.Get();
  if (!c) return;
  if (oldGameState == GameState::Loading) c->ShowPanel();
  if (newGameState == GameState::Loading) c->HidePanel(true);
}

void UIManager::OpenNewPanel(GameState newGameState) {
  switch (newGameState) {
    case GameState::Loading: ShowPanel(loadingPanel.Get()); break;
    case GameState::Menu: ShowPanel(menuPanel.Get()); break;
    case GameState::Gameplay: ShowPanel(gameplayPanel.Get()); break;
    case GameState::FinishSuccess: ShowPanel(finishSuccessPanel.Get()); break;
    case GameState::FinishFail: ShowPanel(finishFailPanel.Get()); break;
    // A state with no panel of its own, such as None, clears the screen.
    default: HideAllPanels(false); break;
  }
}

void UIManager::ShowPanel(UIPanel* panel) {
  HideAllPanels(false);
  if (!panel) return;
  // A panel may be inactive in content, and the base class's show and hide change only opacity and
  // input, never the object's active state.
  panel->gameObject().SetActive(true);
  panel->ShowPanel();
}

void UIManager::HideAllPanels(bool forceHide) {
  for (const Ref<UIPanel>& r : _allPanels) {
    UIPanel* p = r.Get();
    // Skipping panels already hidden keeps OnPanelHidden from being raised for them again.
    if (p && (forceHide || p->IsShown)) p->HidePanel(false);
  }
}

}  // namespace UI
