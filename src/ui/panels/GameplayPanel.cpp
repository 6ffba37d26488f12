/*
 * Registers GameplayPanel on top of UIPanel, with no fields of its own.
 */
#include "ui/panels/GameplayPanel.h"

namespace UI::Panels {
NC_REGISTER(GameplayPanel, UIPanel) {}
}  // namespace UI::Panels
