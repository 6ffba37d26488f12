/*
 * Applies stack and production levels to a ticket machine that the derived class names, along with
 * the two upgrade types. Saved levels are pushed into the machine at start, and each purchase
 * pushes the new level after the shared delay. The machine is looked up anew each time and may be
 * absent, in which case levels are still kept and saved.
 */
#include "upgrades/TokenMachineUpgrade.h"

#include "collectables/CollectPoint.h"
#include "rooms/GameTicketBase.h"

NC_REGISTER(TokenMachineUpgrade, Upgradable) {
  b.Field("stackLevel", &TokenMachineUpgrade::stackLevel);
  b.Field("productionLevel", &TokenMachineUpgrade::productionLevel);
}

// The token stack takes the room of its last capacity level with the building.
void TokenMachineUpgrade::Awake() {
  Upgradable::Awake();
  GameTicketBase* machine = Machine();
  if (CollectPoint* cp = machine ? machine->collectPoint.Get() : nullptr) cp->ReserveRaises(MaxLevelOf(CapacityType()));
}

void TokenMachineUpgrade::Start() {
  LoadData();
  upgrades[CapacityType()] = stackLevel;
  upgrades[LevelType()] = productionLevel;
}

void TokenMachineUpgrade::LoadData() {
  GameTicketBase* machine = Machine();
  // LoadSlot stands first in the condition so the slot is read or seeded even without a machine;
  // slot 0 must also precede slot 1.
  if (LoadSlot(0, stackLevel) && machine) machine->UpdateStackSize(stackLevel);
  if (LoadSlot(1, productionLevel) && machine) machine->UpdateProductionSpeed(productionLevel);
  ReplayActions(1, productionLevel);
}

void TokenMachineUpgrade::SaveData() {
  upgrades[CapacityType()] = stackLevel;
  upgrades[LevelType()] = productionLevel;
  WriteSlots(stackLevel, productionLevel);
}

void TokenMachineUpgrade::UpgradeWithKey(UpgradeType upgradeType) {
  if (upgradeType != CapacityType() && upgradeType != LevelType()) return;
  OnUpgrade();
  AfterLevelStepDelay([this, upgradeType] {
    GameTicketBase* machine = Machine();
    if (upgradeType == CapacityType()) {
      ++stackLevel;
      // The machine is given the level reached, not the step: going from 2 to 3 passes 3.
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
