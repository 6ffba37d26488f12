/*
 * Registers FactorySaveData as a Save::SaveData type and adds no fields.
 */
#include "production/FactorySaveData.h"

NC_REGISTER(FactorySaveData, Save::SaveData) {}
