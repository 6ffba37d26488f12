/*
 * Opens the menu by timer: each show queues one delayed call, which captures nothing and so
 * doesn't touch the panel when it runs.
 */
#include "ui/panels/LoadingPanel.h"

#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/schedule/Scheduler.h"

namespace UI::Panels {

NC_REGISTER(LoadingPanel, UIPanel) {}

void LoadingPanel::Awake() { isFaded = false; }

void LoadingPanel::OnShowPanel() {
  UIPanel::OnShowPanel();
  Ctx().scheduler().DelayedCall(kMenuDelay, [] {
    if (GameManager* gm = GameManager::Instance()) gm->OpenMenu();
  });
}

}  // namespace UI::Panels
