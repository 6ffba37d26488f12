#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/view/SameBits.h"

NC_REGISTER(HorizontalOrVerticalLayoutGroup, LayoutGroup) {
  b.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
  b.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
  b.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  b.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
  b.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
}

void HorizontalOrVerticalLayoutGroup::ArrangeLine(bool vertical) {
  const auto children = LayoutChildren();
  if (children.empty()) return;
  const int main = vertical ? 1 : 0, cross = 1 - main;
  const bool controlMain = vertical ? childControlHeight : childControlWidth;
  const bool controlCross = vertical ? childControlWidth : childControlHeight;
  const bool expandMain = vertical ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = vertical ? childForceExpandWidth : childForceExpandHeight;
  // The children's parent is this element: its rectangle is found once, not once per
  // child and per question on the way up to the canvas.
  const Rect box = OwnRect();
  const Vec2 inner = InnerSizeOf(box);
  const Vec2 align = AlignFactors();
  const float n = float(children.size());

  float own = spacing * (n - 1);
  for (auto* c : children) own += c->RectIn(box).size[main];
  const float free = std::max(0.f, inner[main] - own);
  // Controlled and expanded children take equal shares whatever their size was, so the
  // line follows the container when it shrinks as well as when it grows.
  const float share = std::max(0.f, (inner[main] - spacing * (n - 1)) / n);
  const float extra = expandMain ? free / n : 0;
  // Without expansion the line as a whole is aligned; with it, it fills the inner length.
  float cursor = expandMain ? 0 : (inner[main] - own) * align[main];

  for (auto* c : children) {
    Vec2 ownSize = c->RectIn(box).size;
    float slot = controlMain && expandMain ? share : ownSize[main] + extra;
    Vec2 size;
    size[main] = controlMain ? slot : ownSize[main];
    size[cross] = controlCross && expandCross ? inner[cross] : ownSize[cross];
    Vec2 at;
    at[main] = cursor + (slot - size[main]) * align[main];
    at[cross] = (inner[cross] - size[cross]) * align[cross];
    Place(*c, at, size);
    cursor += slot + spacing;
  }
}

HorizontalOrVerticalLayoutGroup::Settings HorizontalOrVerticalLayoutGroup::Current() const {
  return Settings{spacing, childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight};
}

bool HorizontalOrVerticalLayoutGroup::SettingsAsKept() const {
  const Settings now = Current();
  // The spacing bit for bit, like every other kept setting.
  return LayoutGroup::SettingsAsKept() && SameBits(now.spacing, _kept.spacing) &&
         now.controlWidth == _kept.controlWidth && now.controlHeight == _kept.controlHeight &&
         now.expandWidth == _kept.expandWidth && now.expandHeight == _kept.expandHeight;
}

void HorizontalOrVerticalLayoutGroup::KeepSettings() {
  LayoutGroup::KeepSettings();
  _kept = Current();
}
