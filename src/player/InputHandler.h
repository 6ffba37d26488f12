// Owns the on-screen joystick (shown exactly while gameplay runs), the `isActive` switch
// with which cut-scenes freeze the player, and queries on the first touch of the screen.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Camera;
class FixedJoystick;

class InputHandler : public Component {
  NC_CLASS(InputHandler)
 public:
  enum class SwipeDirection : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
  enum class HorizontalSwipeDirection : int32_t { None = 0, Left = 1, Right = 2 };

  static InputHandler* Instance();

  bool isActive = true;
  Ref<FixedJoystick> joystick;

  // Class-level state.
  static float ScreenDPI();
  static Vec2 DeltaMousePosition();
  static Vec2 DeltaMouseInchesPosition();
  static Camera* GameCamera();
  static void SetGameCamera(Camera* camera);

  // First touch only; false or zero while nothing touches the screen.
  static bool GetMouseButtonDown();
  static bool GetMouseButton();
  static bool GetMouseButtonUp();
  static Vec3 GetMousePosition();
  static SwipeDirection GetSwipeDirection(float swipeThreshold);
  static SwipeDirection GetHorizontalSwipeDirection(float swipeThreshold);
  static float GetScreenDPI();

  void ActivateJoystick();
  void DeactivateJoystick(bool success);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

const EnumInfo& DescribeEnum(InputHandler::SwipeDirection);
const EnumInfo& DescribeEnum(InputHandler::HorizontalSwipeDirection);
