/*
 * Connects the fail panel's button to the menu return; the manager is looked up at each click, and
 * a click without one does nothing.
 */
#include "ui/panels/FinishFailPanel.h"

#include "game/GameManager.h"
#include "platform/ui/Button.h"

namespace UI::Panels {

NC_REGISTER(FinishFailPanel, UIPanel) { b.Field("passButton", &FinishFailPanel::passButton); }

void FinishFailPanel::Awake() {
  if (Button* button = passButton.Get())
    button->onClick.AddListener([] {
      if (GameManager* gm = GameManager::Instance()) gm->ReturnMenu();
    });
}

}  // namespace UI::Panels
