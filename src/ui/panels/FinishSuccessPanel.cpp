/*
 * Wires the success panel's button in Awake and starts the effects each time the panel is shown.
 * Unset references are skipped one by one, so a missing burst doesn't stop the emoji.
 */
#include "ui/panels/FinishSuccessPanel.h"

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/view/Animator.h"
#include "platform/view/ParticleEffect.h"

namespace UI::Panels {

NC_REGISTER(FinishSuccessPanel, UIPanel) {
  b.Field("confettiLeft", &FinishSuccessPanel::confettiLeft);
  b.Field("confettiRight", &FinishSuccessPanel::confettiRight);
  b.Field("emoji", &FinishSuccessPanel::emoji);
  b.Field("passButton", &FinishSuccessPanel::passButton);
}

void FinishSuccessPanel::Awake() {
  // Registered here rather than in OnShowPanel, where every show would add another callback.
  if (Button* button = passButton.Get())
    button->onClick.AddListener([] {
      if (GameManager* gm = GameManager::Instance()) gm->ReturnMenu();
    });
}

void FinishSuccessPanel::OnShowPanel() {
  UIPanel::OnShowPanel();
  if (ParticleEffect* p = confettiLeft.Get()) p->Play();
  if (ParticleEffect* p = confettiRight.Get()) p->Play();
  if (Animator* a = emoji.Get()) a->Play("Emoji", 0, 0);
}

}  // namespace UI::Panels
