// The screen panel of the upgrade stations. It opens a station's page when the player has
// stood on it (showing the panel, the page and refreshed rows) and closes it when the
// player steps off; it hides while an upgrade's camera tour runs and comes back with
// refreshed rows when the tour ends, if a page is still open.
#pragma once
#include <cstdint>

#include "ui/UIPanel.h"
#include "upgrades/UpgradeType.h"

class UpgradePanelCreator;

class UpgradePanel : public UI::UIPanel {
  NC_CLASS(UpgradePanel)
 public:
  Ref<UpgradePanelCreator> upgradePanelCreator;

  void Start() override;

  void UpdatePanelState(bool open, int32_t id);  // a station asks
  void UpdatePanelState(bool shown);             // a camera tour starts (false) or ends (true)
  void UpdateItems(UpgradeType type);            // after a purchase

  // The station whose page is open, or -1.
  int32_t openPage() const { return _openPage; }

 private:
  int32_t _openPage = -1;
  bool _open = false;
};
