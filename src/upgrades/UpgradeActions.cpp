/*
 * Registers the designer action records and carries out an action by switching its target objects
 * on or off.
 */
#include "upgrades/UpgradeActions.h"

#include "platform/core/GameObject.h"

NC_RECORD_DEFINE(UpgradeCallback) {
  b.Field("target", &UpgradeCallback::target);
  b.Field("active", &UpgradeCallback::active);
}

NC_RECORD_DEFINE(UpgradeActions) {
  b.Field("delay", &UpgradeActions::delay);
  b.Field("index", &UpgradeActions::index);
  b.Field("level", &UpgradeActions::level);
  b.Field("upgradeEvent", &UpgradeActions::upgradeEvent);
}

// Callbacks run in list order, so the last one wins for a repeated target; empty targets are
// skipped.
void UpgradeActions::Run() const {
  for (const UpgradeCallback& c : upgradeEvent)
    if (GameObject* o = c.target.Get()) o->SetActive(c.active);
}
