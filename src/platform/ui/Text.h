// A UI text label.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/ui/RectTransform.h"

class Text : public Component {
  NC_CLASS(Text)
 public:
  std::string text;
  float fontSize = 32;
  Color color{1, 1, 1, 1};
  RectTransform::Alignment alignment = RectTransform::Alignment::MiddleCenter;
  bool bold = false;
  bool raycastTarget = false;  // labels let touches through to what they sit on
};
