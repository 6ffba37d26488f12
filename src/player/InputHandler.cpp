/*
 * Turns the first touch into mouse-like queries, a per-frame movement delta and swipe directions,
 * and shows or hides the joystick with gameplay. Update compares the touch with the position
 * stored earlier and writes the delta to state shared through the context; the delta and swipe
 * queries read it, so they are as fresh as the last Update. Awake publishes the instance, DPI and
 * camera that the static getters return. Tracking does not consult isActive and goes on while it
 * is false.
 */
#include "player/InputHandler.h"

#include <cmath>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/view/Camera.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace {
struct InputStatics {
  Ref<InputHandler> instance;
  float screenDpi = 0;
  Vec2 deltaMousePosition{0, 0};
  Ref<Camera> gameCamera;
  Vec3 lastMousePosition{0, 0, 0};
  Vec3 firstMousePosition{0, 0, 0};
};
InputStatics& S() { return Ctx().Statics<InputStatics>(); }

bool FirstTouchIn(std::initializer_list<Input::TouchPhase> phases) {
  Input& in = Ctx().input();
  if (in.touchCount() == 0) return false;
  Input::TouchPhase p = in.GetTouch(0).phase;
  for (auto q : phases)
    if (p == q) return true;
  return false;
}
}  // namespace

NC_ENUM_DEFINE(InputHandler::SwipeDirection, {"None", 0}, {"Up", 1}, {"Down", 2}, {"Left", 3}, {"Right", 4})
NC_ENUM_DEFINE(InputHandler::HorizontalSwipeDirection, {"None", 0}, {"Left", 1}, {"Right", 2})

NC_REGISTER(InputHandler, Component) {
  b.Field("isActive", &InputHandler::isActive);
  b.Field("joystick", &InputHandler::joystick);
}

InputHandler* InputHandler::Instance() { return S().instance.Get(); }
float InputHandler::ScreenDPI() { return S().screenDpi; }
Vec2 InputHandler::DeltaMousePosition() { return S().deltaMousePosition; }
Vec2 InputHandler::DeltaMouseInchesPosition() {
  float dpi = S().screenDpi;
  // Meaningless without a DPI; zero instead of an infinity.
  return dpi > 0 ? S().deltaMousePosition / dpi : Vec2(0);
}
Camera* InputHandler::GameCamera() { return S().gameCamera.Get(); }
void InputHandler::SetGameCamera(Camera* camera) { S().gameCamera = camera; }
float InputHandler::GetScreenDPI() { return Ctx().input().screenDpi(); }

bool InputHandler::GetMouseButtonDown() { return FirstTouchIn({Input::TouchPhase::Began}); }
// Began counts as held too, so on the frame of a press this and GetMouseButtonDown are both true;
// Update therefore tests for the press first.
bool InputHandler::GetMouseButton() {
  return FirstTouchIn({Input::TouchPhase::Began, Input::TouchPhase::Moved, Input::TouchPhase::Stationary});
}
bool InputHandler::GetMouseButtonUp() { return FirstTouchIn({Input::TouchPhase::Ended, Input::TouchPhase::Canceled}); }

Vec3 InputHandler::GetMousePosition() {
  if (!GetMouseButtonDown() && !GetMouseButton() && !GetMouseButtonUp()) return Vec3(0);
  Vec2 p = Ctx().input().GetTouch(0).position;
  return Vec3(p.x, p.y, 0);
}

// Judges the movement of one frame, not of a whole gesture. The horizontal axis is tested first
// and wins even when the vertical movement is larger: with a threshold of 10, a delta of (12, 40)
// gives Right. Movement equal to the threshold does not count.
InputHandler::SwipeDirection InputHandler::GetSwipeDirection(float threshold) {
  Vec2 d = S().deltaMousePosition;
  if (std::fabs(d.x) > threshold) return d.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
  if (std::fabs(d.y) > threshold) return d.y > 0 ? SwipeDirection::Up : SwipeDirection::Down;
  return SwipeDirection::None;
}

InputHandler::SwipeDirection InputHandler::GetHorizontalSwipeDirection(float threshold) {
  Vec2 d = S().deltaMousePosition;
  if (std::fabs(d.x) > threshold) return d.x > 0 ? SwipeDirection::Right : SwipeDirection::Left;
  return SwipeDirection::None;
}

void InputHandler::ActivateJoystick() {
  if (FixedJoystick* j = joystick.Get()) j->gameObject().SetActive(true);
}

// The flag is ignored: the joystick is hidden after success and failure alike.
void InputHandler::DeactivateJoystick(bool) {
  if (FixedJoystick* j = joystick.Get()) j->gameObject().SetActive(false);
}

void InputHandler::Awake() {
  S().screenDpi = GetScreenDPI();
  S().gameCamera = Camera::main();
  S().instance = this;
  DeactivateJoystick(false);
}

void InputHandler::Start() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  if (!gc) return;
  // The callbacks hold a Ref and look it up on each call, so an event raised after this component
  // is gone does nothing.
  Ref<InputHandler> self = this;
  gc->OnGameplayStarted.Subscribe([self] {
    if (InputHandler* h = self.Get()) h->ActivateJoystick();
  });
  gc->OnGameplayFinished.Subscribe([self](bool success) {
    if (InputHandler* h = self.Get()) h->DeactivateJoystick(success);
  });
}

void InputHandler::Update() {
  InputStatics& s = S();
  if (GetMouseButtonDown()) {
    // A new touch starts from its own position. Otherwise a release at x = 900 followed by a press
    // at x = 100 would read as a swipe of -800.
    s.firstMousePosition = s.lastMousePosition = GetMousePosition();
    s.deltaMousePosition = Vec2(0);
  } else if (GetMouseButton() || GetMouseButtonUp()) {
    Vec3 p = GetMousePosition();
    // Moving from (100, 200) to (130, 190) gives (30, -10). The release frame comes here too, so
    // the last bit of movement is kept.
    s.deltaMousePosition = Vec2(p.x - s.lastMousePosition.x, p.y - s.lastMousePosition.y);
    s.lastMousePosition = p;
  } else {
    s.deltaMousePosition = Vec2(0);
  }
}

void InputHandler::OnDestroy() {
  // Another handler may have taken the slot in its own Awake, and destroying this one must leave
  // that one in place.
  if (S().instance.Get() == this) S().instance.Reset();
}
