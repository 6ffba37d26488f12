/*
 * Registers the slot list as a field on top of the save base.
 */
#include "upgrades/UpgradableSaveData.h"

NC_REGISTER(UpgradableSaveData, Save::SaveData) { b.Field("saveData", &UpgradableSaveData::saveData); }
