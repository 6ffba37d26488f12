// The on-screen hand pointer: an image that follows the finger, pressing while the finger
// is down. With the game manager's handActive off it is switched off for good.
#pragma once
#include "platform/core/Component.h"

class Camera;
class Canvas;
class Image;

class HandController : public Component {
  NC_CLASS(HandController)
 public:
  Ref<Image> normalHand;
  Ref<Image> handDown;
  Ref<Canvas> parentCanvas;
  Ref<Camera> _camera;  // a setting: the camera of the screen-to-canvas conversion

  void Start() override;
  void Update() override;

  bool isActive() const { return _isActive; }

 private:
  bool _isActive = true;
};
