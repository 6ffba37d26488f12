// The saved price of a pay pad: the content list is the full price; once stored, the
// stored list replaces it. An empty list means the building exists.
#pragma once
#include <vector>

#include "building/BuildableArea.h"
#include "save/SaveData.h"

class BuildableAreaSave : public Save::SaveData {
  NC_CLASS(BuildableAreaSave)
 public:
  std::vector<BuildableArea::RequestedItem> requestedItems;
};
