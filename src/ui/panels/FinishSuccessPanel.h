// Shown when a run succeeds: plays both confetti bursts and the emoji's "Emoji" state
// from its beginning; its pass button returns to the menu.
#pragma once
#include "ui/UIPanel.h"

class Animator;
class Button;
class ParticleEffect;

namespace UI::Panels {

class FinishSuccessPanel : public UIPanel {
  NC_CLASS(FinishSuccessPanel)
 public:
  Ref<ParticleEffect> confettiLeft;
  Ref<ParticleEffect> confettiRight;
  Ref<Animator> emoji;
  Ref<Button> passButton;

  void Awake() override;
  void OnShowPanel() override;
};

}  // namespace UI::Panels
