// Shown at once while loading; moves the game on to the menu 1.5 s (scaled) after it shows.
#pragma once
#include "ui/UIPanel.h"

namespace UI::Panels {

class LoadingPanel : public UIPanel {
  NC_CLASS(LoadingPanel)
 public:
  static constexpr float kMenuDelay = 1.5f;
  void Awake() override;
  void OnShowPanel() override;
};

}  // namespace UI::Panels
