#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"

NC_RECORD_DEFINE(RectOffset) {
  b.Field("left", &RectOffset::left);
  b.Field("right", &RectOffset::right);
  b.Field("top", &RectOffset::top);
  b.Field("bottom", &RectOffset::bottom);
}

NC_REGISTER(LayoutGroup, Component) {
  b.Field("padding", &LayoutGroup::padding);
  b.Field("childAlignment", &LayoutGroup::childAlignment);
}

const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*>& out = _children;
  out.clear();
  for (Transform* c : transform().children())
    if (c->gameObject().activeInHierarchy())
      if (auto* rt = c->gameObject().GetComponent<RectTransform>()) out.push_back(rt);
  return out;
}

Vec2 LayoutGroup::InnerSize() const {
  auto* rt = GetComponent<RectTransform>();
  return InnerSizeOf(rt ? rt->rect() : Rect{});
}

Vec2 LayoutGroup::InnerSizeOf(const Rect& own) const {
  return Vec2(own.size.x - padding.left - padding.right, own.size.y - padding.top - padding.bottom);
}

Vec2 LayoutGroup::AlignFactors() const {
  int a = int(childAlignment);
  return Vec2(float(a % 3) * 0.5f, float(a / 3) * 0.5f);
}

Vec2 LayoutGroup::AlignBlock(Vec2 size) const { return (InnerSize() - size) * AlignFactors(); }

void LayoutGroup::Place(RectTransform& child, Vec2 topLeft, Vec2 size) const {
  Vec2 at = topLeft + Vec2(padding.left, padding.top);
  child.anchorMin = child.anchorMax = Vec2(0, 1);
  child.sizeDelta = size;
  child.anchoredPosition = Vec2(at.x + child.pivot.x * size.x, -(at.y + (1 - child.pivot.y) * size.y));
}
