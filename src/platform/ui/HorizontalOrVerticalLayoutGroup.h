// Children in one line, in sibling order, `spacing` apart.
//  - childControl* off: each child keeps its own size on that axis.
//  - childControl* on with childForceExpand*: along the line, the children share the free
//    length equally; across it, each fills the inner length.
//  - childForceExpand* along the line without control: children keep their size and the
//    free length is shared out as equal slots, each child aligned in its slot.
// Without expansion along the line, the whole line is aligned by childAlignment.
#pragma once
#include "platform/ui/LayoutGroup.h"

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  NC_CLASS(HorizontalOrVerticalLayoutGroup)
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

 protected:
  void ArrangeLine(bool vertical);
  bool SettingsAsKept() const override;
  void KeepSettings() override;

 private:
  struct Settings {
    float spacing = 0;
    bool controlWidth = false, controlHeight = false, expandWidth = false, expandHeight = false;
  };
  Settings Current() const;
  Settings _kept;
};
