#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"

NC_ENUM_DEFINE(RectTransform::Alignment, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
               {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8})

NC_REGISTER(RectTransform, Component) {
  b.Field("anchorMin", &RectTransform::anchorMin);
  b.Field("anchorMax", &RectTransform::anchorMax);
  b.Field("pivot", &RectTransform::pivot);
  b.Field("anchoredPosition", &RectTransform::anchoredPosition);
  b.Field("sizeDelta", &RectTransform::sizeDelta);
}

RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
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
}

Rect RectTransform::SyncIn(const RectTransform* parent, const Rect& parentRect) {
  const Vec3 lp = transform().localPosition;
  if (!parent) {
    // A UI root (a canvas, or an element not under one) has nothing to anchor to: its
    // Transform is placed by the scene (or the canvas), and the anchored position mirrors it.
    anchoredPosition = Vec2(lp);
    _lastAnchored = _lastLocal = anchoredPosition;
    _synced = true;
    return Rect{-pivot * sizeDelta, sizeDelta};
  }
  if (_synced && anchoredPosition == _lastAnchored && Vec2(lp) != _lastLocal)
    anchoredPosition += Vec2(lp) - _lastLocal;  // the Transform was moved directly
  Vec2 at = anchoredPosition + AnchorReference(parentRect);
  transform().localPosition = Vec3(at, lp.z);  // whole, so the Transform hears of it
  _lastAnchored = anchoredPosition;
  _lastLocal = at;
  _synced = true;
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
