/*
 * Translates SDL events into engine input and mirrors each feeding call to an optional recorder.
 * HandleEvent converts positions to y-up framebuffer pixels and passes them to Press, Release or
 * the small Feed functions, while scripted touches enter through the same Press and Release. The
 * mouse and the first finger share the role of touch 0, guarded by `_mouseDown`, so one of them
 * cannot start a press while the other holds it. Keys only note what is held; FeedFrame turns that
 * into joystick axes once per frame.
 */
#include "app/InputFeeder.h"

#include <SDL.h>

#include "app/InputRecorder.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace {

// With an 800x600 window over 1600x1200 pixels, the event (50, 100) becomes (100, 1000). A window
// size of zero falls back to a scale of 1 instead of dividing by it.
Vec2 FromWindow(float x, float y, Vec2 window, Vec2 pixels) {
  float sx = window.x > 0 ? pixels.x / window.x : 1, sy = window.y > 0 ? pixels.y / window.y : 1;
  return Vec2(x * sx, pixels.y - y * sy);  // the engine's screen is y-up from the bottom
}

}  // namespace

// Searched anew on each call, so no pointer to a stick is kept here between events; null when none
// is shown.
FixedJoystick* InputFeeder::Joystick() const {
  for (GameObject* root : _ctx.scene().roots())
    if (auto* j = root->GetComponentInChildren<FixedJoystick>(); j && j->isActiveAndEnabled()) return j;
  return nullptr;
}

void InputFeeder::Press(int finger, Vec2 p) {
  if (finger == 0) {
    FixedJoystick* j = Joystick();
    RectTransform* rt = j ? j->GetComponent<RectTransform>() : nullptr;
    RectTransform* parent = rt ? rt->parentRectTransform() : nullptr;
    // A stick that is already held stays put, and a press on a button belongs to the button.
    if (j && rt && parent && !j->isHeld() && !Ui::ButtonAt(p)) {
      // Bring the stick's centre under the finger, in the parent's rectangle space.
      Vec2 local;
      if (Ui::ScreenPointToLocalPointInRectangle(*parent, p, nullptr, local)) {
        // Both points are in the parent's space, so their difference can be added to the anchored
        // position: centre (100, 100), finger (130, 90) and rest (20, 20) give (50, 10).
        Vec2 centre = Vec2(rt->transform().localPosition) + rt->rect().center();
        Vec2 rest = rt->AnchoredPosition();
        // If an earlier move has not been undone yet, the stick is away from home, and its present
        // position must not replace the remembered one.
        if (!_moved) _restPosition = rest;
        _moved = Ref<RectTransform>(*rt);
        MoveStick(*rt, rest + (local - centre));
      }
    }
    // Fed after the stick has moved, so that the press arrives with the stick already under the
    // finger.
    FeedPointer(true, p);
    _pointer = p;
    _mouseDown = true;
  } else {
    FeedTouch(finger, Input::TouchPhase::Began, p);
  }
}

// The pointer goes up before the stick returns, so the release is fed while the stick is still
// where the finger held it.
void InputFeeder::Release(int finger, Vec2 p) {
  if (finger == 0) {
    FeedPointer(false, p);
    _mouseDown = false;
    if (RectTransform* rt = _moved.Get()) MoveStick(*rt, _restPosition);
    _moved.Reset();
  } else {
    FeedTouch(finger, Input::TouchPhase::Ended, p);
  }
}

// Movement keys also set their slot in `_held`, where a letter and its arrow share one entry. Keys
// not listed are ignored.
void InputFeeder::Key(int32_t sym, bool down) {
  auto feed = [&](Input::Key k) { FeedKey(k, down); };
  switch (sym) {
    case SDLK_w: feed(Input::Key::W), _held[0] = down; break;
    case SDLK_UP: feed(Input::Key::Up), _held[0] = down; break;
    case SDLK_a: feed(Input::Key::A), _held[1] = down; break;
    case SDLK_LEFT: feed(Input::Key::Left), _held[1] = down; break;
    case SDLK_s: feed(Input::Key::S), _held[2] = down; break;
    case SDLK_DOWN: feed(Input::Key::Down), _held[2] = down; break;
    case SDLK_d: feed(Input::Key::D), _held[3] = down; break;
    case SDLK_RIGHT: feed(Input::Key::Right), _held[3] = down; break;
    case SDLK_v: feed(Input::Key::V); break;
    case SDLK_ESCAPE: feed(Input::Key::Escape); break;
    case SDLK_SPACE: feed(Input::Key::Space); break;
    case SDLK_RETURN: feed(Input::Key::Enter); break;
    default: break;
  }
}

void InputFeeder::HandleEvent(const SDL_Event& e, Vec2 window, Vec2 pixels) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can make mouse events out of touches; skipping those keeps one finger from being
      // handled twice.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !_mouseDown)
        Press(0, FromWindow(float(e.button.x), float(e.button.y), window, pixels));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && _mouseDown && _fingers.empty())
        Release(0, FromWindow(float(e.button.x), float(e.button.y), window, pixels));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && _mouseDown && _fingers.empty())
        FeedPointer(true, _pointer = FromWindow(float(e.motion.x), float(e.motion.y), window, pixels));
      break;
    case SDL_FINGERDOWN: {
      // The first finger down while nothing is pressed plays the pointer's part.
      int id = (_fingers.empty() && !_mouseDown) ? 0 : int(_fingers.size()) + 1;
      _fingers[int64_t(e.tfinger.fingerId)] = id;
      // SDL gives touch positions as fractions with y down: (0.25, 0.1) on 1600x1200 pixels
      // becomes (400, 1080).
      Press(id, Vec2(e.tfinger.x * pixels.x, (1 - e.tfinger.y) * pixels.y));
      break;
    }
    case SDL_FINGERMOTION:
      if (auto it = _fingers.find(int64_t(e.tfinger.fingerId)); it != _fingers.end()) {
        Vec2 p(e.tfinger.x * pixels.x, (1 - e.tfinger.y) * pixels.y);
        if (it->second == 0)
          FeedPointer(true, _pointer = p);
        else
          FeedTouch(it->second, Input::TouchPhase::Moved, p);
      }
      break;
    case SDL_FINGERUP:
      // A finger forgotten by ReleaseAll is no longer in the map, so its late lift does nothing.
      if (auto it = _fingers.find(int64_t(e.tfinger.fingerId)); it != _fingers.end()) {
        Release(it->second, Vec2(e.tfinger.x * pixels.x, (1 - e.tfinger.y) * pixels.y));
        _fingers.erase(it);
      }
      break;
    case SDL_KEYDOWN:
      // A held key sends repeated key-down events; only the first one counts.
      if (!e.key.repeat) Key(e.key.keysym.sym, true);
      break;
    case SDL_KEYUP: Key(e.key.keysym.sym, false); break;
    default: break;
  }
}

// Called with the wanted state, it works out the change itself: a first `down` presses, further
// ones move, and the first `up` releases. An `up` with nothing pressed does nothing.
void InputFeeder::ScriptedTouch(bool down, Vec2 p) {
  if (down && !_mouseDown)
    Press(0, p);
  else if (down)
    FeedPointer(true, _pointer = p);
  else if (_mouseDown)
    Release(0, p);
}

// Opposite keys cancel out. Up and right together give (1, 1), which is scaled back to length 1,
// about (0.71, 0.71), so diagonals are not stronger.
Vec2 InputFeeder::keyAxes() const {
  Vec2 a(float(_held[3]) - float(_held[1]), float(_held[0]) - float(_held[2]));
  float m = glm::length(a);
  return m > 1 ? a / m : a;
}

void InputFeeder::FeedFrame(Vec2 pixels) {
  Input& in = _ctx.input();
  if (in.screenSize() != pixels) {
    in.SetScreen(pixels, in.screenDpi());
    if (_recorder) _recorder->Screen(pixels, in.screenDpi());
  }
  Vec2 axes = keyAxes();
  bool any = axes != Vec2(0, 0);
  // `_keysDriving` lets one more frame through after the last key is released; that frame sends
  // (0, 0) and centres the stick. After it the axes are left alone.
  if (any || _keysDriving) {
    if (FixedJoystick* j = Joystick()) {
      j->SetAxes(axes);
      if (_recorder) _recorder->Axes(axes);
    }
    _keysDriving = any;
  }
}

// Finger 0 is skipped in the loop because the `_mouseDown` branch ends it, whether it was a finger
// or the mouse.
void InputFeeder::ReleaseAll() {
  for (auto& [sdl, id] : _fingers)
    if (id != 0) FeedTouch(id, Input::TouchPhase::Canceled, Vec2(0, 0));
  _fingers.clear();
  // Cancelled where the finger was, so no button is clicked by the pause itself.
  if (_mouseDown) {
    FeedTouch(0, Input::TouchPhase::Canceled, _pointer);
    FeedPointer(false, _pointer);
    _mouseDown = false;
    if (RectTransform* rt = _moved.Get()) MoveStick(*rt, _restPosition);
    _moved.Reset();
  }
  static const Input::Key keys[] = {Input::Key::W, Input::Key::A, Input::Key::S, Input::Key::D,
                                    Input::Key::Up, Input::Key::Left, Input::Key::Down, Input::Key::Right};
  for (Input::Key k : keys) FeedKey(k, false);
  // `_keysDriving` is left as it is, so the next FeedFrame still sends the zero axes that centre
  // the stick.
  for (bool& h : _held) h = false;
}

void InputFeeder::FeedPointer(bool down, Vec2 p) {
  _ctx.input().FeedPointer(down, p);
  if (_recorder) _recorder->Pointer(down, p);
}

void InputFeeder::FeedTouch(int finger, Input::TouchPhase phase, Vec2 p) {
  _ctx.input().FeedTouch(finger, phase, p);
  if (_recorder) _recorder->Touch(finger, int(phase), p);
}

void InputFeeder::FeedKey(Input::Key key, bool down) {
  _ctx.input().FeedKey(key, down);
  if (_recorder) _recorder->Key(int(key), down);
}

// Moving the stick to the finger and putting it back both pass through here, so a recording holds
// both.
void InputFeeder::MoveStick(RectTransform& rt, Vec2 anchored) {
  rt.SetAnchoredPosition(anchored);
  if (_recorder) _recorder->Stick(anchored);
}
