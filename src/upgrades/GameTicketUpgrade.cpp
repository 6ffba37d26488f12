#include "upgrades/GameTicketUpgrade.h"

#include "rooms/GameTicketBase.h"

NC_REGISTER(GameTicketUpgrade, Upgradable) {
  b.Field("gameTicketBase", &GameTicketUpgrade::gameTicketBase);
  b.Field("stackLevel", &GameTicketUpgrade::stackLevel);
  b.Field("productionLevel", &GameTicketUpgrade::productionLevel);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const GameTicketUpgrade&>(c).gameTicketBase) error("gameTicketBase", "no machine to upgrade");
  });
}

void GameTicketUpgrade::Start() {
  LoadData();
  upgrades[UpgradeType::GameTicketCapacity] = stackLevel;
  upgrades[UpgradeType::GameTicketLevel] = productionLevel;
}

void GameTicketUpgrade::LoadData() {
  GameTicketBase* machine = gameTicketBase.Get();
  if (LoadSlot(0, stackLevel) && machine) machine->UpdateStackSize(stackLevel);
  if (LoadSlot(1, productionLevel) && machine) machine->UpdateProductionSpeed(productionLevel);
  ReplayActions(1, productionLevel);
}

void GameTicketUpgrade::SaveData() {
  upgrades[UpgradeType::GameTicketCapacity] = stackLevel;
  upgrades[UpgradeType::GameTicketLevel] = productionLevel;
  WriteSlots(stackLevel, productionLevel);
}

void GameTicketUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  if (upgradeType != UpgradeType::GameTicketCapacity && upgradeType != UpgradeType::GameTicketLevel) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    GameTicketBase* machine = gameTicketBase.Get();
    if (upgradeType == UpgradeType::GameTicketCapacity) {
      ++stackLevel;
      if (machine) machine->UpdateStackSize(stackLevel);
      PlayParticle();
      SaveData();
    } else {
      ++productionLevel;
      if (machine) machine->UpdateProductionSpeed(productionLevel);
      PlayParticle();
      SaveData();
      ApplyUpgradeAction(1, productionLevel);
    }
  });
}
