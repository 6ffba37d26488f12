// Children in a row, left to right (see HorizontalOrVerticalLayoutGroup).
#pragma once
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  NC_CLASS(HorizontalLayoutGroup)
 public:
  void Arrange() override { ArrangeLine(false); }
};
