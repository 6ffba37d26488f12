// Shown when a run succeeds; its pass button returns to the menu. The confetti and the
// emoji animation are played by the front-end from `celebrations`, counted on each show.
#pragma once
#include <cstdint>

#include "ui/UIPanel.h"

class Button;
class GameObject;

namespace UI::Panels {

class FinishSuccessPanel : public UIPanel {
  NC_CLASS(FinishSuccessPanel)
 public:
  Ref<GameObject> confettiLeft;
  Ref<GameObject> confettiRight;
  Ref<GameObject> emoji;
  Ref<Button> passButton;
  int32_t celebrations = 0;  // shows so far

  void Awake() override;
  void OnShowPanel() override;
};

}  // namespace UI::Panels
