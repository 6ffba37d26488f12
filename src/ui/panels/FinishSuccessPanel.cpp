#include "ui/panels/FinishSuccessPanel.h"

#include "game/GameManager.h"
#include "platform/ui/Button.h"
#include "platform/core/GameObject.h"

namespace UI::Panels {

NC_REGISTER(FinishSuccessPanel, UIPanel) {
  b.Field("confettiLeft", &FinishSuccessPanel::confettiLeft);
  b.Field("confettiRight", &FinishSuccessPanel::confettiRight);
  b.Field("emoji", &FinishSuccessPanel::emoji);
  b.Field("passButton", &FinishSuccessPanel::passButton);
}

void FinishSuccessPanel::Awake() {
  if (Button* button = passButton.Get())
    button->onClick.AddListener([] {
      if (GameManager* gm = GameManager::Instance()) gm->ReturnMenu();
    });
}

void FinishSuccessPanel::OnShowPanel() {
  UIPanel::OnShowPanel();
  ++celebrations;
}

}  // namespace UI::Panels
