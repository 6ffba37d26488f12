// The on-screen stick that stays where it was placed. A touch that starts over it (as the
// UI hit test decides) drives it until that finger lifts: the axes are the finger's offset
// from the stick's centre in units of its radius, clamped to the unit circle, and zero
// inside the dead zone. SetAxes feeds it directly (bot, keys); a driving finger wins over
// that. Shown and hidden through its object; a hidden stick reads zero and lets go.
#pragma once
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Input;
class RectTransform;

class FixedJoystick : public Component {
  NC_CLASS(FixedJoystick)
 public:
  float deadZone = 0.1f;      // in units of the radius
  float handleRange = 1;      // how far the handle image travels, in units of the radius
  Ref<RectTransform> handleRect;  // optional: moved to show the stick's deflection

  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vec2 Direction() const;
  // Held until the next call; dead zone and unit-circle clamp apply.
  void SetAxes(Vec2 axes);
  bool isHeld() const { return _fingerId >= 0; }

  // Called by the UI's touch step.
  void Press(int fingerId, Vec2 screen);
  void Track(const Input& input);

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec2 Shape(Vec2 raw) const;
  Vec2 FromScreen(Vec2 screen) const;
  void MoveHandle();
  Vec2 _manual{0, 0};
  Vec2 _touch{0, 0};
  int _fingerId = -1;
};
