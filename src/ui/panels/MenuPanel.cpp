/*
 * Wires the start button to the game manager, which is looked up at each tap.
 */
#include "ui/panels/MenuPanel.h"

#include "game/GameManager.h"
#include "platform/ui/Button.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"

namespace UI::Panels {

NC_REGISTER(MenuPanel, UIPanel) { b.Field("tapToStartButton", &MenuPanel::tapToStartButton); }

void MenuPanel::Awake() {
  Button* button = tapToStartButton.Get();
  // Logged because a menu without its button would otherwise just stay open with no sign of the
  // cause.
  if (!button) {
    Ctx().log().Error("MenuPanel on " + gameObject().Path() + " has no tapToStartButton; gameplay cannot start");
    return;
  }
  button->onClick.AddListener([] {
    if (GameManager* gm = GameManager::Instance()) gm->StartGameplay();
  });
}

}  // namespace UI::Panels
