// The panel that holds the money counter. The panel manager shows it whenever the game is
// not loading; AddMoney plays the counter's in-world money effect.
#pragma once
#include <cstdint>

#include "platform/base/Math.h"
#include "ui/UIPanel.h"

namespace UI {
class CurrencyController;
}

namespace UI::Panels {

class CurrencyPanel : public UIPanel {
  NC_CLASS(CurrencyPanel)
 public:
  Ref<CurrencyController> currencyController;

  void AddMoney(const Vec3& worldPosition, int32_t count);
};

}  // namespace UI::Panels
