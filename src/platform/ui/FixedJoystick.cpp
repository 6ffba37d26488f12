/*
 * Turns one finger's screen position, or axes fed by code, into a shaped stick vector and moves
 * the handle to match. Press takes a finger and Track follows it until it lifts, both writing
 * _touch; SetAxes writes _manual, which Direction returns while no finger holds the stick.
 */
#include "platform/ui/FixedJoystick.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

NC_REGISTER(FixedJoystick, Component) {
  b.Field("deadZone", &FixedJoystick::deadZone);
  b.Field("handleRange", &FixedJoystick::handleRange);
  b.Field("handleRect", &FixedJoystick::handleRect);
}

Vec2 FixedJoystick::Direction() const {
  if (!isActiveAndEnabled()) return Vec2(0, 0);
  return isHeld() ? _touch : _manual;
}

Vec2 FixedJoystick::Shape(Vec2 raw) const {
  float m = glm::length(raw);
  // Negated so that a NaN length also gives zero; an infinite one would turn into NaN in the
  // division below.
  if (!(m > deadZone) || !std::isfinite(m)) return Vec2(0, 0);
  // (3, 4) has length 5 and becomes (0.6, 0.8); shorter input passes unscaled.
  return m > 1 ? raw / m : raw;
}

void FixedJoystick::SetAxes(Vec2 axes) {
  _manual = Shape(axes);
  if (!isHeld()) MoveHandle();
}

Vec2 FixedJoystick::FromScreen(Vec2 screen) const {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return Vec2(0, 0);
  // In the stick's own rectangle, so scale and canvas scaling come for free.
  Vec2 local;
  if (!Ui::ScreenPointToLocalPointInRectangle(*rt, screen, nullptr, local)) return Vec2(0, 0);
  Rect r = rt->rect();
  Vec2 radius = r.size * 0.5f;
  if (radius.x <= 0 || radius.y <= 0) return Vec2(0, 0);
  // Divided per axis: in a 200 by 200 rectangle, 50 right of the centre gives x 0.5.
  return (local - r.center()) / radius;
}

void FixedJoystick::Press(int fingerId, Vec2 screen) {
  if (isHeld() || !isActiveAndEnabled()) return;
  _fingerId = fingerId;
  _touch = Shape(FromScreen(screen));
  MoveHandle();
}

void FixedJoystick::Track(const Input& input) {
  if (!isHeld()) return;
  for (const Input::Touch& t : input.touches()) {
    if (t.fingerId != _fingerId) continue;
    if (t.phase == Input::TouchPhase::Ended || t.phase == Input::TouchPhase::Canceled) break;
    _touch = Shape(FromScreen(t.position));
    MoveHandle();
    return;
  }
  _fingerId = -1;  // the finger lifted (or vanished)
  _touch = Vec2(0, 0);
  // With the finger gone, the handle goes back to the axes last given to SetAxes.
  MoveHandle();
}

void FixedJoystick::MoveHandle() {
  RectTransform* h = handleRect.Get();
  auto* rt = GetComponent<RectTransform>();
  if (!h || !rt) return;
  h->SetAnchoredPosition(Direction() * rt->rect().size * 0.5f * handleRange);
}

void FixedJoystick::OnEnable() { Ui::Register(*this); }

void FixedJoystick::OnDisable() {
  Ui::Unregister(*this);
  _fingerId = -1;
  _touch = _manual = Vec2(0, 0);
}
