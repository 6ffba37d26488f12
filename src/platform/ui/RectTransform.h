// The rectangle of a UI element, relative to its parent's rectangle.
//
// Anchors (0..1 of the parent's rectangle) give a reference box; the element's size is the
// anchor box's size plus `sizeDelta`, and its pivot sits at `anchoredPosition` from the
// point of the anchor box picked by the pivot. The element's Transform carries the same
// position (local position = pivot point relative to the parent's pivot), so moving either
// one moves the element: `anchoredPosition` and `transform().localPosition` are kept in
// step whenever the UI is refreshed, and by SetAnchoredPosition at once. Rotation and scale
// of the Transform apply to the rectangle as to any child. An element whose parent is not
// a UI element (a canvas root) is placed by its Transform alone.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/TransformValue.h"
#include "platform/base/Math.h"

struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

namespace rect_value {
// Tells the RectTransform owning a setting that it changed (see TransformValue).
struct TellRect {
  template <int Slot>
  static void Changed(void* value);
};
}  // namespace rect_value

// A RectTransform's setting: it reads as the plain vector, and assigning a different one
// tells the canvas that lists the element (assign whole values, never one axis).
template <int Slot>
using RectValue = TransformValue<Vec2, Slot, rect_value::TellRect>;
template <int Slot>
struct TypeOfImpl<TransformValue<Vec2, Slot, rect_value::TellRect>> : TypeOfImpl<Vec2> {};

class RectTransform : public Component {
  NC_CLASS(RectTransform)
 public:
  // Placement of a child inside a rectangle: text alignment and layout child alignment.
  enum class Alignment : int32_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
  };

  RectValue<0> anchorMin{Vec2(0.5f, 0.5f)};
  RectValue<1> anchorMax{Vec2(0.5f, 0.5f)};
  RectValue<2> pivot{Vec2(0.5f, 0.5f)};
  RectValue<3> anchoredPosition{Vec2(0, 0)};
  RectValue<4> sizeDelta{Vec2(100, 100)};

  // The element's rectangle in its own local space (the pivot at the origin).
  Rect rect() const;
  // The same inside a parent rectangle already known (a layout placing its children).
  Rect RectIn(const Rect& parentRect) const;
  // The parent element's rectangle in the parent's local space; empty when the parent is
  // not a UI element.
  Rect parentRect() const;
  RectTransform* parentRectTransform() const;

  Vec2 AnchoredPosition();  // after taking in any move of the Transform
  void SetAnchoredPosition(Vec2 p);
  void SetSizeWithCurrentAnchors(Vec2 size);  // changes sizeDelta so that rect().size == size

  // Corners in world space (for a screen canvas: pixels, z 0), counter-clockwise from the
  // bottom-left.
  void GetWorldCorners(Vec3 out[4]) const;

  // Brings anchoredPosition and the Transform's local position into step (see above).
  void Sync();
  // The same with the parent's rectangle already known (`parent` null: a UI root), for the
  // canvas walk that visits parents first; returns this element's own rectangle. The
  // canvas keeps what it synced: see SyncedAsIs.
  Rect SyncIn(const RectTransform* parent, const Rect& parentRect);
  // The same, setting `changed` when the sync moved or met a change (see SyncedAsIs).
  Rect SyncIn(const RectTransform* parent, const Rect& parentRect, bool& changed);
  // True when the canvas walk last synced this element, that sync changed nothing, and
  // nothing it reads has moved since: the settings above and the Transform's local position,
  // compared bit for bit (a signed zero counts). Syncing it again in the same parent
  // rectangle would change nothing. A sync from elsewhere (Sync, SetAnchoredPosition) clears
  // it, since it may have been made in a parent rectangle the canvas has not seen; a sync
  // that changed something leaves it clear until the next one finds nothing to change.
  bool SyncedAsIs() const;
  bool SyncedAsIs(const Transform& own) const;  // the same with its Transform at hand

  void Awake() override { Sync(); }

  // The canvas listing this element hands it its mark (TransformMarks): every change of a
  // setting, or a sync from outside the canvas walk, sets it. 0: none.
  void SetChangeMark(uint32_t mark) { _mark = mark; }
  // A setting changed, or was handed out to be written (the field registry).
  void Changed();

 private:
  uint32_t _mark = 0;
  // parentRectTransform's answer, as of a parent and a components version.
  mutable RectTransform* _parentRect = nullptr;
  mutable const Transform* _parentOf = nullptr;  // compared by address, never followed
  mutable uint64_t _parentComponents = 0;
  mutable bool _parentKnown = false;
  Vec2 AnchorReference() const;
  Vec2 AnchorReference(const Rect& parent) const;
  bool _synced = false;
  bool AsKept(const Transform& own) const;  // the kept settings and position still hold
  bool _keptByCanvas = false;   // the last sync was the canvas walk's
  bool _settledInCanvas = false;  // ...and it changed nothing
  Vec2 _lastAnchored{0, 0};
  Vec2 _lastLocal{0, 0};
  // The settings as of the last sync.
  Vec2 _keptAnchorMin{0, 0};
  Vec2 _keptAnchorMax{0, 0};
  Vec2 _keptPivot{0, 0};
  Vec2 _keptSize{0, 0};
};

const EnumInfo& DescribeEnum(RectTransform::Alignment);

namespace rect_value {
template <int Slot>
inline void TellRect::Changed(void* value) {
  // The setting is a member at a fixed place in its RectTransform: step back to it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr size_t kOffsets[5] = {offsetof(RectTransform, anchorMin), offsetof(RectTransform, anchorMax),
                                  offsetof(RectTransform, pivot), offsetof(RectTransform, anchoredPosition),
                                  offsetof(RectTransform, sizeDelta)};
#pragma GCC diagnostic pop
  reinterpret_cast<RectTransform*>(static_cast<char*>(value) - kOffsets[Slot])->Changed();
}
}  // namespace rect_value
