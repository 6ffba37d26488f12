// Shows exactly one state panel at a time, following the game manager's state events;
// the changes listed as faded run behind the fade panel. Also shows the money panel once
// loading is over.
//
// Tools and the headless runner reach the screen through Instance(): for example the
// menu's tap-to-start button is UIManager::Instance()->menuPanel->tapToStartButton.
#pragma once
#include <functional>
#include <vector>

#include "game/GameState.h"
#include "platform/core/Component.h"
#include "ui/PanelTransition.h"

class GameManager;

namespace UI {

class UIPanel;
namespace Panels {
class LoadingPanel;
class MenuPanel;
class GameplayPanel;
class FinishSuccessPanel;
class FinishFailPanel;
class FadePanel;
class CurrencyPanel;
}  // namespace Panels

class UIManager : public Component {
  NC_CLASS(UIManager)
 public:
  using PanelTransition = ::PanelTransition;

  static UIManager* Instance();  // the last one created

  Ref<GameManager> gameManager;
  Ref<Panels::LoadingPanel> loadingPanel;
  Ref<Panels::MenuPanel> menuPanel;
  Ref<Panels::GameplayPanel> gameplayPanel;
  Ref<Panels::FinishSuccessPanel> finishSuccessPanel;
  Ref<Panels::FinishFailPanel> finishFailPanel;
  Ref<Panels::FadePanel> fadePanel;
  std::vector<PanelTransition> fadeTransitionList;
  Ref<Panels::CurrencyPanel> currencyPanel;

  void OnGameStateChanged(GameState oldGameState, GameState newGameState);
  void OnGameStateFade(GameState gameState, std::function<void()> onComplete);
  bool CheckIsFade(GameState oldGameState, GameState newGameState) const;
  void CheckStateForCurrencyPanel(GameState oldGameState, GameState newGameState);
  void OpenNewPanel(GameState newGameState);
  void ShowPanel(UIPanel* panel);
  void HideAllPanels(bool forceHide);

  const std::vector<Ref<UIPanel>>& allPanels() const { return _allPanels; }

  void Awake() override;
  void Start() override;

 private:
  std::vector<Ref<UIPanel>> _allPanels;
};

}  // namespace UI
