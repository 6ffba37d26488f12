/*
 * Turns three class-wide events into showing, hiding and refreshing the panel: stations ask for
 * their page, purchases change prices, and camera tours need the screen. _open and _openPage
 * remember the page across a tour, while the creator owns the pages and their rows.
 */
#include "upgrades/UpgradePanel.h"

#include "upgrades/Upgradable.h"
#include "upgrades/UpgradeArea.h"
#include "upgrades/UpgradeItem.h"
#include "upgrades/UpgradePanelCreator.h"

NC_REGISTER(UpgradePanel, UI::UIPanel) {
  b.Field("upgradePanelCreator", &UpgradePanel::upgradePanelCreator);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const UpgradePanel&>(c).upgradePanelCreator) error("upgradePanelCreator", "the panel has no pages to show");
  });
}

void UpgradePanel::Start() {
  HidePanel(false);  // nothing to show until the player stands on a station
  Ref<UpgradePanel> self = this;
  UpgradeArea::OnPanelStateChanged().Subscribe([self](bool open, int32_t id) {
    if (UpgradePanel* p = self.Get()) p->UpdatePanelState(open, id);
  });
  UpgradeItem::OnUpgradeClicked().Subscribe([self](UpgradeType type) {
    if (UpgradePanel* p = self.Get()) p->UpdateItems(type);
  });
  Upgradable::isUpgradeShown().Subscribe([self](bool shown) {
    if (UpgradePanel* p = self.Get()) p->UpdatePanelState(shown);
  });
}

void UpgradePanel::UpdatePanelState(bool open, int32_t id) {
  UpgradePanelCreator* creator = upgradePanelCreator.Get();
  if (open) {
    _open = true;
    _openPage = id;
    ShowPanel();
    if (creator) {
      // The page's scroll is activated first, then its rows are refreshed against the current
      // levels and balance.
      creator->ActivatePanel(id);
      creator->UpdateItems(id);
    }
  } else {
    // A station left before its page opened closes nothing that another one opened.
    if (_openPage != id) return;
    _open = false;
    _openPage = -1;
    if (creator) creator->DeactivatePanel(id);
    HidePanel(true);
  }
}

void UpgradePanel::UpdatePanelState(bool shown) {
  // A tour's start leaves _open and _openPage untouched, which is how its end knows that there is
  // a page to come back to.
  if (!shown) {
    HidePanel(true);
    return;
  }
  if (!_open) return;  // the player left the station meanwhile: nothing to come back to
  ShowPanel();
  if (UpgradePanelCreator* creator = upgradePanelCreator.Get()) creator->UpdateItems(-1);
}

// The bought type is not needed: a purchase lowers the balance, which can make rows of other types
// unaffordable, so -1 refreshes every page.
void UpgradePanel::UpdateItems(UpgradeType) {
  if (UpgradePanelCreator* creator = upgradePanelCreator.Get()) creator->UpdateItems(-1);
}
