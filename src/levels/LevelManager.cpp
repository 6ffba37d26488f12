#include "levels/LevelManager.h"

#include <algorithm>

#include "collectables/TrashCan.h"
#include "building/UnlockSystem.h"
#include "customers/CustomerSpawnController.h"
#include "customers/MissionBundle.h"
#include "customers/TableController.h"
#include "customers/WorldDemandController.h"
#include "game/GameManager.h"
#include "production/BarController.h"
#include "game/GameplayController.h"
#include "levels/FinishController.h"
#include "levels/LevelController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/view/SplinePath.h"
#include "platform/core/Transform.h"
#include "upgrades/Upgradable.h"

NC_REGISTER(LevelManager, Component) {
  b.Field("splineList", &LevelManager::splineList);
  b.Field("finishController", &LevelManager::finishController);
  b.Field("exitPoints", &LevelManager::exitPoints);
  b.Field("barController", &LevelManager::barController);
  b.Field("tableControllers", &LevelManager::tableControllers);
  b.Field("trashCan", &LevelManager::trashCan);
  b.Field("worldDemandController", &LevelManager::worldDemandController);
  b.Field("missionBundle", &LevelManager::missionBundle);
  b.Field("unlockSystem", &LevelManager::unlockSystem);
  b.Field("customerSpawnController", &LevelManager::customerSpawnController);
  b.Field("upgradableList", &LevelManager::upgradableList);
  b.Validate([](const Component& c, const auto& error) {
    auto& level = static_cast<const LevelManager&>(c);
    for (const auto& [type, ref] : level.upgradableList) {
      std::string at = std::string("upgradableList/") + UpgradeTypeName(type);
      const Upgradable* u = ref.Get();
      if (!u) {
        error(at, "no upgradable area for this type");
        continue;
      }
      std::vector<UpgradeType> offered = u->OfferedTypes();
      if (std::find(offered.begin(), offered.end(), type) == offered.end())
        error(at, "the area " + u->gameObject().Path() + " does not offer " + UpgradeTypeName(type) +
                      ", so the panel would price a level nobody raises");
    }
  });
}

// Appends without checking for a repeat, as registrations only ever happen on activation.
void LevelManager::AddTableController(TableController& tableController) {
  tableControllers.push_back(Ref<TableController>(tableController));
  if (MissionBundle* bundle = missionBundle.Get()) bundle->ActivateMission(MissionType::GoToTable);
}

void LevelManager::AddDrink(CollectableType drink) {
  MissionBundle* bundle = missionBundle.Get();
  if (!bundle) {
    Ctx().log().Error("LevelManager " + gameObject().Path() + ": no missionBundle, so customers cannot ask for drinks");
    return;
  }
  bundle->AddDrink(drink);
  bundle->ActivateMission(MissionType::Demand);
}

void LevelManager::Start() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  if (lc) lc->activeLevel = this;
}
