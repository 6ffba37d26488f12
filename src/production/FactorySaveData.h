// A saved component of the producer family with no saved fields of its own.
#pragma once
#include "save/SaveData.h"

class FactorySaveData : public Save::SaveData {
  NC_CLASS(FactorySaveData)
};
