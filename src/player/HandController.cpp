/*
 * Moves the hand to the pointer through the canvas and swaps the open and pressed images. Start
 * sets the first look and reads handActive once; Update then does the rest each frame unless the
 * hand was switched off.
 */
#include "player/HandController.h"

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/view/Camera.h"
#include "player/InputHandler.h"

NC_REGISTER(HandController, Component) {
  b.Field("normalHand", &HandController::normalHand);
  b.Field("handDown", &HandController::handDown);
  b.Field("parentCanvas", &HandController::parentCanvas);
  b.Field("_camera", &HandController::_camera);
}

void HandController::Start() {
  Image* open = normalHand.Get();
  Image* down = handDown.Get();
  if (open) open->SetEnabled(true);
  if (down) down->SetEnabled(false);
  GameManager* gm = GameManager::Instance();
  if (gm && !gm->handActive) {
    _isActive = false;
    if (open) open->SetEnabled(false);
    if (down) down->SetEnabled(false);
  }
}

void HandController::Update() {
  // Leaving here also keeps the images off, since the lines at the end would enable one of them
  // again.
  if (!_isActive) return;
  Canvas* canvas = parentCanvas.Get();
  RectTransform* area = canvas ? canvas->GetComponent<RectTransform>() : nullptr;
  // In the release frame pressed is false but the pointer is still read, so the hand reaches the
  // lift point while showing the open image.
  bool pressed = InputHandler::GetMouseButton();
  // Without a finger on the screen there is no pointer position: the hand stays put.
  if (area && (pressed || InputHandler::GetMouseButtonUp())) {
    Vec3 pointer = InputHandler::GetMousePosition();
    Vec2 local;
    // The point is local to the canvas rectangle, so the canvas Transform takes it to world space;
    // if the conversion fails, the hand keeps its place.
    if (Ui::ScreenPointToLocalPointInRectangle(*area, Vec2(pointer.x, pointer.y), _camera.Get(), local))
      transform().SetPosition(canvas->transform().TransformPoint(Vec3(local, 0)));
  }
  if (Image* open = normalHand.Get()) open->SetEnabled(!pressed);
  if (Image* down = handDown.Get()) down->SetEnabled(pressed);
}
