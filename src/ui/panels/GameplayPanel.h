// The panel shown during gameplay.
#pragma once
#include "ui/UIPanel.h"

namespace UI::Panels {

class GameplayPanel : public UIPanel {
  NC_CLASS(GameplayPanel)
};

}  // namespace UI::Panels
