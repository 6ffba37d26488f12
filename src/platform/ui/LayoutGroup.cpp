/*
 * Holds what the concrete layouts share: the list of shown children, the container's rectangle,
 * the alignment arithmetic and the placing of one child. ArrangeIn lends its rectangle to a single
 * Arrange call and then records the settings, which ArrangedAsIs later compares with the current
 * ones.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/view/SameBits.h"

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

void LayoutGroup::ArrangeIn(const Rect& own) {
  _known = &own;
  Arrange();
  // The rectangle belongs to the caller, so the pointer must not outlast this call.
  _known = nullptr;
  KeepSettings();
  _arranged = true;
}

bool LayoutGroup::SettingsAsKept() const {
  return SameBits(padding, _keptPadding) && childAlignment == _keptAlignment;
}

void LayoutGroup::KeepSettings() {
  _keptPadding = padding;
  _keptAlignment = childAlignment;
}

Rect LayoutGroup::OwnRect() const {
  if (_known) return *_known;
  auto* rt = GetComponent<RectTransform>();
  return rt ? rt->rect() : Rect{};
}

std::span<RectTransform* const> LayoutGroup::LayoutChildren() const {
  // Hidden children count too, so the inline array cannot overflow whichever of them are shown.
  const bool inlined = transform().childCount() <= kInlineChildren;
  const uint64_t version = gameObject().subtreeVersion();
  if (_childrenKnown && _childrenVersion == version)
    return inlined ? std::span<RectTransform* const>(_inline.data(), _count) : std::span<RectTransform* const>(_more);
  // Shown, its children are shown exactly when they are shown themselves, which moves the
  // version; hidden, an ancestor may show it without touching it, so nothing is kept.
  _childrenKnown = gameObject().activeInHierarchy();
  _childrenVersion = version;
  _count = 0;
  _more.clear();
  if (!inlined && _more.capacity() < transform().childCount()) _more.reserve(transform().childCount());
  for (Transform* c : transform().children())
    if (c->gameObject().activeInHierarchy())
      if (auto* rt = c->gameObject().GetComponent<RectTransform>()) {
        if (inlined) _inline[_count++] = rt;
        else _more.push_back(rt);
      }
  return inlined ? std::span<RectTransform* const>(_inline.data(), _count) : std::span<RectTransform* const>(_more);
}

Vec2 LayoutGroup::InnerSize() const { return InnerSizeOf(OwnRect()); }

Vec2 LayoutGroup::InnerSizeOf(const Rect& own) const {
  return Vec2(own.size.x - padding.left - padding.right, own.size.y - padding.top - padding.bottom);
}

Vec2 LayoutGroup::AlignFactors() const {
  // Relies on the alignment values running row by row in threes: 5 is column 2, row 1, giving (1,
  // 0.5).
  int a = int(childAlignment);
  return Vec2(float(a % 3) * 0.5f, float(a / 3) * 0.5f);
}

// A block larger than the inner area gets a negative offset: 120 centred in 100 starts at -10.
Vec2 LayoutGroup::AlignBlock(Vec2 size) const { return (InnerSize() - size) * AlignFactors(); }

void LayoutGroup::Place(RectTransform& child, Vec2 topLeft, Vec2 size) const {
  Vec2 at = topLeft + Vec2(padding.left, padding.top);
  child.anchorMin = child.anchorMax = Vec2(0, 1);
  child.sizeDelta = size;
  // Anchored positions run upwards from the top-left anchor, hence the minus sign, and the pivot
  // is measured from the child's bottom. A 100 by 40 child with a centred pivot and its corner at
  // (10, 20) gets (60, -40).
  child.anchoredPosition = Vec2(at.x + child.pivot.x * size.x, -(at.y + (1 - child.pivot.y) * size.y));
}
