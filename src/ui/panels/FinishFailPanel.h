// Shown when a run fails; its pass button returns to the menu.
#pragma once
#include "ui/UIPanel.h"

class Button;

namespace UI::Panels {

class FinishFailPanel : public UIPanel {
  NC_CLASS(FinishFailPanel)
 public:
  Ref<Button> passButton;
  void Awake() override;
};

}  // namespace UI::Panels
