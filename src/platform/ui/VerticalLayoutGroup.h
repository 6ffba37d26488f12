// Children in a column, top to bottom (see HorizontalOrVerticalLayoutGroup).
#pragma once
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  NC_CLASS(VerticalLayoutGroup)
 public:
  void Arrange() override { ArrangeLine(true); }
};
