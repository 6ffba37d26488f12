#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/view/Camera.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/TransformMarks.h"
#include "platform/base/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/view/SameBits.h"

NC_ENUM_DEFINE(Canvas::RenderMode, {"ScreenSpaceOverlay", 0}, {"WorldSpace", 1})

NC_REGISTER(Canvas, Component) {
  b.Field("renderMode", &Canvas::renderMode);
  b.Field("sortingOrder", &Canvas::sortingOrder);
  b.Field("referenceResolution", &Canvas::referenceResolution);
  b.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  b.Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
  b.Field("worldCamera", &Canvas::worldCamera);
}

float Canvas::ScaleFactor(Vec2 screen) const {
  if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  // Blend the width and height ratios in log space, so that halving one and doubling the
  // other cancels out.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  return std::exp2(w + (h - w) * math::Clamp01(matchWidthOrHeight));
}

void Canvas::ApplyScreen(Vec2 screen) {
  if (!isScreenSpace()) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  // The scale takes two logarithms and a power: worked out again only when what it comes
  // from changes (the screen seldom does).
  const ScaleInputs inputs{screen, referenceResolution, matchWidthOrHeight, scaleWithScreenSize};
  if (!_scaleKnown || !SameBits(inputs, _scaleInputs)) {
    _scale = ScaleFactor(screen);
    _scaleInputs = inputs;
    _scaleKnown = true;
  }
  const float s = _scale;
  rt->anchorMin = rt->anchorMax = Vec2(0, 0);
  rt->pivot = Vec2(0.5f, 0.5f);
  rt->sizeDelta = screen / s;
  Transform& t = transform();
  t.SetPosition(Vec3(screen * 0.5f, 0));
  t.SetRotation(Quat(1, 0, 0, 0));
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3(1);
  auto safe = [](float v) { return std::fabs(v) < 1e-9f ? 1e-9f : v; };
  t.localScale = Vec3(s / safe(parentScale.x), s / safe(parentScale.y), 1 / safe(parentScale.z));
  // The refresh that follows syncs the rectangle: it sees whether this moved anything.
}

bool Canvas::ScreenAsApplied(Vec2 screen) const {
  if (!isScreenSpace()) return true;
  const Transform& t = transform();
  const RectTransform* rt = _ownRect;
  if (!_scaleKnown || t.parent() || !rt) return false;
  // What ApplyScreen would write, at the root, compared with what is there.
  const ScaleInputs inputs{screen, referenceResolution, matchWidthOrHeight, scaleWithScreenSize};
  return SameBits(inputs, _scaleInputs) && SameBits(t.localRotation, Quat(1, 0, 0, 0)) &&
         SameBits(t.localScale, Vec3(_scale, _scale, 1)) && SameBits(t.localPosition, Vec3(screen * 0.5f, 0)) &&
         SameBits(rt->anchorMin, Vec2(0, 0)) && SameBits(rt->anchorMax, Vec2(0, 0)) &&
         SameBits(rt->pivot, Vec2(0.5f, 0.5f)) && SameBits(rt->sizeDelta, screen / _scale);
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>())
    Ctx().log().Error("Canvas " + gameObject().Path() + " has no RectTransform: add one, or its elements cannot be placed");
}

Canvas::~Canvas() { TransformMarks::Release(_mark, _markRoom); }

void Canvas::OnEnable() { Ui::Register(*this); }
void Canvas::OnDisable() { Ui::Unregister(*this); }

void Canvas::KeepElements(const std::vector<Element>& list, size_t room) {
  _elementCount = list.size();
  // Every listed element now tells this canvas of its changes, each with a mark of its own;
  // the row has room for the whole subtree, so showing a row of a panel keeps it.
  if (_markRoom < std::max(room, list.size())) {
    TransformMarks::Release(_mark, _markRoom);
    _markRoom = std::max(room, list.size());
    _mark = TransformMarks::Take(_markRoom);
  }
  _layoutCount = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Element& e = list[i];
    if (e.rect) {
      e.rect->SetChangeMark(_mark + uint32_t(i));
      e.rect->transform().SetChangeMark(_mark + uint32_t(i));
    }
    if (e.layout && _layoutCount >= 0) {
      if (_layoutCount == kKeptLayouts) _layoutCount = -1;
      else _layoutAt[_layoutCount++] = int32_t(i);
    }
  }
  // The room of hidden rows too, taken when the subtree changes shape (rows are made with
  // their building), not in the frame that first shows them.
  if (room > kInlineElements && _elements.capacity() < room) _elements.reserve(std::max(room, size_t(64)));
  if (list.size() <= kInlineElements) {
    std::copy(list.begin(), list.end(), _inline);
    return;
  }
  // Room to spare: panels show and hide rows, and each growth would be an allocation.
  if (_elements.capacity() < list.size()) _elements.reserve(std::max({list.size() * 2, _elements.capacity() * 2, size_t(64)}));
  _elements.assign(list.begin(), list.end());
}

void Canvas::LateUpdate() { Ui::RefreshCanvas(*this); }
