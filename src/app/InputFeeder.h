// Turns the window's mouse, touch and key events into the engine's input, the same calls
// the bot and the tests make.
//
// The first finger (or the left mouse button) is touch 0. A press that lands on no button
// while the joystick is shown brings the joystick to the finger, so the stick is always
// under the thumb; it goes back to its place when the finger lifts. WASD and the arrow
// keys deflect the same joystick; they only take over while one of them is held, so a
// bot playing through the joystick is left alone otherwise.
#pragma once
#include <cstdint>
#include <map>

#include "platform/base/Handle.h"
#include "platform/base/Math.h"
#include "platform/input/Input.h"

union SDL_Event;
class Context;
class InputRecorder;
class FixedJoystick;
class RectTransform;

class InputFeeder {
 public:
  explicit InputFeeder(Context& ctx) : _ctx(ctx) {}
  // `window`: the window's size in its event coordinates; `pixels`: the framebuffer's.
  void HandleEvent(const SDL_Event& e, Vec2 window, Vec2 pixels);
  // Before each game frame: screen size and the keys' joystick deflection.
  void FeedFrame(Vec2 pixels);
  // Pausing lets go of everything held, so nothing is stuck down on resume.
  void ReleaseAll();
  // A finger the program plays itself (scripted runs), in framebuffer pixels, y up.
  void ScriptedTouch(bool down, Vec2 pixel);
  Vec2 keyAxes() const;
  // Every call into the engine is also written to `recorder` (play --record); nullptr: none.
  void Record(InputRecorder* recorder) { _recorder = recorder; }

 private:
  // The engine's feeding calls, passed on to the recorder as well.
  void FeedPointer(bool down, Vec2 p);
  void FeedTouch(int finger, Input::TouchPhase phase, Vec2 p);
  void FeedKey(Input::Key key, bool down);
  void MoveStick(RectTransform& rt, Vec2 anchored);
  void Press(int finger, Vec2 p);
  void Release(int finger, Vec2 p);
  void Key(int32_t sdlKey, bool down);
  FixedJoystick* Joystick() const;  // the first shown joystick

  Context& _ctx;
  std::map<int64_t, int> _fingers;  // SDL finger id -> our finger id
  bool _mouseDown = false;
  Vec2 _pointer{0, 0};  // where touch 0 was last
  bool _held[4] = {};  // up, left, down, right
  bool _keysDriving = false;
  Ref<RectTransform> _moved;  // the joystick brought to the finger...
  Vec2 _restPosition{0, 0};   // ...and its anchored position before that
  InputRecorder* _recorder = nullptr;
};
