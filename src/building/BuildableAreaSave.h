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

  void Awake() override;
  // Units of the content's list, kept from before a stored list replaced it: what the pad
  // costs in full, however much of it an earlier run paid.
  int32_t FullPrice() const { return _fullPrice; }

 private:
  int32_t _fullPrice = 0;
};
