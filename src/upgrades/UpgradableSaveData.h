// Where an upgradable area keeps its levels: one integer per slot, in the fixed slot order
// of its member (slot 0 the capacity level, slot 1 the level or speed). Empty until the
// first load seeds it with the content's starting levels. Saved under the object's name
// followed by "saveData".
#pragma once
#include <cstdint>
#include <vector>

#include "save/SaveData.h"

class UpgradableSaveData : public Save::SaveData {
  NC_CLASS(UpgradableSaveData)
 public:
  std::vector<int32_t> saveData;
};
