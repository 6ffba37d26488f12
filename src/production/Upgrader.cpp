/*
 * Sells the listed upgrades one after another. The pay zone's event leads to BuyUpgrades, which
 * lets PerformNextUpgrade apply the entry at DataManager's upgradeIndex and move that index on.
 * The index is both the number bought and the position of the next offer, so changing the order of
 * the list changes what an existing index stands for. Start first replays the bought entries on
 * the player, then shows the next offer and subscribes to the zone.
 */
#include "production/Upgrader.h"

#include "building/PlayerActivatedObject.h"
#include "collectables/PlayerCarrier.h"
#include "game/DataManager.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "player/PlayerController.h"
#include "production/Upgrade.h"

NC_REGISTER(Upgrader, Component) {
  b.Field("playerController", &Upgrader::playerController);
  b.Field("upgrades", &Upgrader::upgrades);
  b.Field("costImage", &Upgrader::costImage);
  b.Field("upgradeImage", &Upgrader::upgradeImage);
  b.Field("PlayerActivatedObject", &Upgrader::PlayerActivatedObject);
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const Upgrader&>(c);
    if (u.playerController.handle().IsNone()) error("/playerController", "an upgrader needs the player to upgrade");
    if (u.PlayerActivatedObject.handle().IsNone()) error("/PlayerActivatedObject", "an upgrader needs the pay zone that sells");
    for (size_t i = 0; i < u.upgrades.size(); ++i) {
      const Upgrade* up = u.upgrades[i].Get();
      std::string at = "/upgrades/" + std::to_string(i);
      if (!up) error(at, "an upgrade list entry needs its Upgrade");
      else if (!up->IsKnown())
        error(at, "upgrade ID \"" + up->ID + "\" is neither \"bag1\" nor \"mount1\": it would block every later purchase");
    }
  });
}

void Upgrader::Start() {
  ReapplyBought();
  SetUpgradeUI();
  // The member has the same name as its class, hence the leading :: for the type.
  if (::PlayerActivatedObject* zone = PlayerActivatedObject.Get()) {
    // The handler holds a Ref instead of a bare this, so an event raised after the upgrader is
    // gone finds null and does nothing.
    Ref<Upgrader> self(this);
    zone->OnTimeStopHit.Subscribe([self](int32_t stop) {
      if (Upgrader* u = self.Get()) u->BuyUpgrades(stop);
    });
  }
}

void Upgrader::ReapplyBought() {
  DataManager* data = DataManager::Instance();
  PlayerController* player = playerController.Get();
  if (!data || !player) return;
  // With upgradeIndex 2, entries 0 and 1 are replayed. The index itself stays unchanged, and the
  // second bound covers a list shorter than the saved count.
  for (int32_t i = 0; i < data->upgradeIndex && size_t(i) < upgrades.size(); ++i) {
    const Upgrade* up = upgrades[size_t(i)].Get();
    if (!up) continue;
    if (up->ID == Upgrade::kBag) {
      player->UpgradeBag();
    } else if (up->ID == Upgrade::kMount) {
      // The doubled multiplier is saved with DataManager; only the models come back.
      if (GameObject* m = player->MeshWithMount.Get()) m->SetActive(true);
      if (GameObject* m = player->MeshWithoutMount.Get()) m->SetActive(false);
    }
  }
}

void Upgrader::SetUpgradeUI() {
  DataManager* data = DataManager::Instance();
  int32_t i = data ? data->upgradeIndex : 0;
  // Null once the list is sold out or the entry is empty; both images are then switched off and
  // keep their last sprite.
  const Upgrade* up = i >= 0 && size_t(i) < upgrades.size() ? upgrades[size_t(i)].Get() : nullptr;
  if (Image* img = costImage.Get()) {
    if (up) img->sprite = up->costImage;
    img->SetEnabled(up != nullptr);
  }
  if (Image* img = upgradeImage.Get()) {
    if (up) img->sprite = up->upgradeImage;
    img->SetEnabled(up != nullptr);
  }
}

namespace {
// Made at start-up: the line is written in the frame of a purchase.
const std::string kUpgraderBoughtLine = "Upgrade Bought! True";
const std::string kUpgraderNotBoughtLine = "Upgrade Bought! False";
}  // namespace

// The stop number is ignored: whichever stop is hit, the next entry in list order is sold.
void Upgrader::BuyUpgrades(int32_t) {
  bool bought = PerformNextUpgrade();
  Ctx().log().Info(bought ? kUpgraderBoughtLine : kUpgraderNotBoughtLine);
}

bool Upgrader::PerformNextUpgrade() {
  DataManager* data = DataManager::Instance();
  PlayerController* player = playerController.Get();
  if (!data) return false;
  int32_t i = data->upgradeIndex;
  // Sold out: nothing is applied and the index stays at the end of the list.
  if (i < 0 || size_t(i) >= upgrades.size()) return false;
  const Upgrade* up = upgrades[size_t(i)].Get();
  if (!up || !player) return false;
  if (up->ID == Upgrade::kBag) player->UpgradeBag();
  else if (up->ID == Upgrade::kMount) player->UpgradeMount();
  else return false;
  // Moved on only after the upgrade was applied, so a failed try offers the same entry again, and
  // before the UI call, which reads the index to show the next offer. With two entries, buying the
  // second makes it 2 and hides both images.
  ++data->upgradeIndex;
  SetUpgradeUI();
  return true;
}
