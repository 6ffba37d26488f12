// The menu: its tap-to-start button starts gameplay.
#pragma once
#include "ui/UIPanel.h"

class Button;

namespace UI::Panels {

class MenuPanel : public UIPanel {
  NC_CLASS(MenuPanel)
 public:
  Ref<Button> tapToStartButton;
  void Awake() override;
};

}  // namespace UI::Panels
