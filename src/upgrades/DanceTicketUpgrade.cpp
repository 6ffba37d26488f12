#include "upgrades/DanceTicketUpgrade.h"

#include "rooms/DanceTicketBase.h"

NC_REGISTER(DanceTicketUpgrade, Upgradable) {
  b.Field("danceTicketBase", &DanceTicketUpgrade::danceTicketBase);
  b.Field("stackLevel", &DanceTicketUpgrade::stackLevel);
  b.Field("productionLevel", &DanceTicketUpgrade::productionLevel);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const DanceTicketUpgrade&>(c).danceTicketBase) error("danceTicketBase", "no machine to upgrade");
  });
}

void DanceTicketUpgrade::Start() {
  LoadData();
  upgrades[UpgradeType::DanceTicketCapacity] = stackLevel;
  upgrades[UpgradeType::DanceTicketLevel] = productionLevel;
}

void DanceTicketUpgrade::LoadData() {
  DanceTicketBase* machine = danceTicketBase.Get();
  if (LoadSlot(0, stackLevel) && machine) machine->UpdateStackSize(stackLevel);
  if (LoadSlot(1, productionLevel) && machine) machine->UpdateProductionSpeed(productionLevel);
  ReplayActions(1, productionLevel);
}

void DanceTicketUpgrade::SaveData() {
  upgrades[UpgradeType::DanceTicketCapacity] = stackLevel;
  upgrades[UpgradeType::DanceTicketLevel] = productionLevel;
  WriteSlots(stackLevel, productionLevel);
}

void DanceTicketUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  if (upgradeType != UpgradeType::DanceTicketCapacity && upgradeType != UpgradeType::DanceTicketLevel) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    DanceTicketBase* machine = danceTicketBase.Get();
    if (upgradeType == UpgradeType::DanceTicketCapacity) {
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
