/*
 * Passes the in-world money effect on to the counter's controller, and does nothing when no
 * controller is set.
 */
#include "ui/panels/CurrencyPanel.h"

#include "ui/CurrencyController.h"

namespace UI::Panels {

NC_REGISTER(CurrencyPanel, UIPanel) { b.Field("currencyController", &CurrencyPanel::currencyController); }

void CurrencyPanel::AddMoney(const Vec3& worldPosition, int32_t count) {
  if (CurrencyController* c = currencyController.Get()) c->AddMoney3D(worldPosition, count);
}

}  // namespace UI::Panels
