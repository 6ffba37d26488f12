// Base of the layout containers: they place their shown children (those with a
// RectTransform) inside their own rectangle less the padding, every UI refresh. A placed
// child is anchored to the container's top-left corner; its pivot is kept.
#pragma once
#include <array>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  static const RecordInfo& StaticRecord();
};

class LayoutGroup : public Component {
  NC_CLASS(LayoutGroup)
 public:
  RectOffset padding;
  RectTransform::Alignment childAlignment = RectTransform::Alignment::UpperLeft;

  virtual void Arrange() = 0;
  // The same with this element's rectangle already known (the canvas refresh).
  void ArrangeIn(const Rect& own);
  // Whether the last canvas refresh arranged this group with the settings it has now (the
  // canvas checks its children's rectangles itself), and it has stayed on since.
  bool ArrangedAsIs() const { return _arranged && SettingsAsKept(); }
  void ForgetArranged() { _arranged = false; }

  // A group switched off arranges nothing meanwhile: when it is back, it arranges anew.
  void OnDisable() override { _arranged = false; }

 protected:
  // The shown children with a rectangle, in order; valid until the next call.
  std::span<RectTransform* const> LayoutChildren() const;
  // This element's rectangle: the one handed to ArrangeIn, else found from the parents.
  Rect OwnRect() const;
  // Inner area (own rectangle less padding): its size.
  Vec2 InnerSize() const;
  Vec2 InnerSizeOf(const Rect& own) const;  // the same with this element's rectangle known
  // Where a block of `size` goes inside the inner area, from the inner top-left (x right, y down).
  Vec2 AlignBlock(Vec2 size) const;
  // Alignment as fractions: x 0 left .. 1 right, y 0 top .. 1 bottom.
  Vec2 AlignFactors() const;
  // Puts a child with its top-left at `topLeft` (from the inner top-left, y down) at `size`.
  void Place(RectTransform& child, Vec2 topLeft, Vec2 size) const;
  // The settings as of the last arrangement, compared bit for bit; a subclass adds its own.
  virtual bool SettingsAsKept() const;
  virtual void KeepSettings();

 private:
  // Kept while the subtree keeps its shape: arranging runs every frame. A group first shown
  // during play (a pooled customer's order board) lists its children in the inline room;
  // only a group of more children than that uses the vector.
  static constexpr size_t kInlineChildren = 16;
  mutable std::array<RectTransform*, kInlineChildren> _inline{};
  mutable std::vector<RectTransform*> _more;
  mutable size_t _count = 0;
  mutable uint64_t _childrenVersion = 0;
  mutable bool _childrenKnown = false;
  const Rect* _known = nullptr;  // set during ArrangeIn
  bool _arranged = false;
  RectOffset _keptPadding;
  RectTransform::Alignment _keptAlignment = RectTransform::Alignment::UpperLeft;
};
