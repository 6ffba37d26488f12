#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/TransformMarks.h"
#include "platform/view/SameBits.h"

NC_ENUM_DEFINE(RectTransform::Alignment, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
               {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8})

// Through the registry (content, Instantiate's copies, the simulator's --set, the inspector)
// a setting is written in place, past its own notice: handing one out counts as a change.
template <class V>
static void Tracked(FieldInfo& f, V RectTransform::*member) {
  f.access = [member](void* o) -> void* {
    RectTransform& r = *static_cast<RectTransform*>(static_cast<Component*>(o));
    r.Changed();
    return &(r.*member);
  };
}

NC_REGISTER(RectTransform, Component) {
  Tracked(b.Field("anchorMin", &RectTransform::anchorMin), &RectTransform::anchorMin);
  Tracked(b.Field("anchorMax", &RectTransform::anchorMax), &RectTransform::anchorMax);
  Tracked(b.Field("pivot", &RectTransform::pivot), &RectTransform::pivot);
  Tracked(b.Field("anchoredPosition", &RectTransform::anchoredPosition), &RectTransform::anchoredPosition);
  Tracked(b.Field("sizeDelta", &RectTransform::sizeDelta), &RectTransform::sizeDelta);
}

void RectTransform::Changed() {
  if (_mark) TransformMarks::Set(_mark);
}

RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = transform().parent();
  if (!p) return nullptr;
  // Asked for every level of every rect() (a joystick's knob each frame of a drag): kept
  // while the parent is the same and no component anywhere came or went (a parent gone
  // counts, its address may come back as another object).
  const uint64_t components = gameObject().scene().componentsVersion();
  if (_parentKnown && _parentOf == p && _parentComponents == components) return _parentRect;
  _parentRect = p->gameObject().GetComponent<RectTransform>();
  _parentOf = p;
  _parentComponents = components;
  _parentKnown = true;
  return _parentRect;
}

Rect RectTransform::parentRect() const {
  const RectTransform* p = parentRectTransform();
  return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const { return RectIn(parentRect()); }

Rect RectTransform::RectIn(const Rect& parentRect) const {
  Vec2 size = (anchorMax - anchorMin) * parentRect.size + sizeDelta;
  return Rect{-pivot * size, size};
}

Vec2 RectTransform::AnchorReference() const { return AnchorReference(parentRect()); }

Vec2 RectTransform::AnchorReference(const Rect& p) const {
  Vec2 lo = p.min + anchorMin * p.size;
  Vec2 hi = p.min + anchorMax * p.size;
  return lo + (hi - lo) * pivot;
}

void RectTransform::Sync() {
  const RectTransform* parent = parentRectTransform();
  SyncIn(parent, parent ? parent->rect() : Rect{});
  _keptByCanvas = false;
  Changed();  // the canvas must sync it again in the rectangle it knows
}

bool RectTransform::SyncedAsIs() const { return SyncedAsIs(transform()); }
bool RectTransform::SyncedAsIs(const Transform& own) const { return _settledInCanvas && AsKept(own); }

bool RectTransform::AsKept(const Transform& own) const {
  const Vec3& lp = own.localPosition;
  return _keptByCanvas && SameBits(anchoredPosition, _lastAnchored) && SameBits(Vec2(lp), _lastLocal) && SameBits(sizeDelta, _keptSize) &&
         SameBits(anchorMin, _keptAnchorMin) && SameBits(anchorMax, _keptAnchorMax) && SameBits(pivot, _keptPivot);
}

Rect RectTransform::SyncIn(const RectTransform* parent, const Rect& parentRect) {
  bool changed = false;
  return SyncIn(parent, parentRect, changed);
}

Rect RectTransform::SyncIn(const RectTransform* parent, const Rect& parentRect, bool& changed) {
  const Vec3 lp = transform().localPosition;
  bool moved = !AsKept(transform());
  _keptByCanvas = true;
  _keptAnchorMin = anchorMin;
  _keptAnchorMax = anchorMax;
  _keptPivot = pivot;
  _keptSize = sizeDelta;
  if (!parent) {
    // A UI root (a canvas, or an element not under one) has nothing to anchor to: its
    // Transform is placed by the scene (or the canvas), and the anchored position mirrors it.
    anchoredPosition = Vec2(lp);
    _lastAnchored = _lastLocal = anchoredPosition;
    _synced = true;
    _settledInCanvas = !moved;
    changed = changed || moved;
    return Rect{-pivot * sizeDelta, sizeDelta};
  }
  if (_synced && anchoredPosition == _lastAnchored && Vec2(lp) != _lastLocal)
    anchoredPosition += Vec2(lp) - _lastLocal;  // the Transform was moved directly
  Vec2 at = anchoredPosition + AnchorReference(parentRect);
  moved = moved || !SameBits(at, _lastLocal);
  transform().localPosition = Vec3(at, lp.z);  // whole, so the Transform hears of it
  _lastAnchored = anchoredPosition;
  _lastLocal = at;
  _synced = true;
  _settledInCanvas = !moved;
  changed = changed || moved;
  Vec2 size = (anchorMax - anchorMin) * parentRect.size + sizeDelta;
  return Rect{-pivot * size, size};
}

Vec2 RectTransform::AnchoredPosition() {
  Sync();
  return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  anchoredPosition = p;
  Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(Vec2 size) { sizeDelta = size - (anchorMax - anchorMin) * parentRect().size; }

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  Rect r = rect();
  Vec2 lo = r.min, hi = r.max();
  out[0] = transform().TransformPoint(Vec3(lo.x, lo.y, 0));
  out[1] = transform().TransformPoint(Vec3(hi.x, lo.y, 0));
  out[2] = transform().TransformPoint(Vec3(hi.x, hi.y, 0));
  out[3] = transform().TransformPoint(Vec3(lo.x, hi.y, 0));
}
