// Keeps a world-space label facing the screen plane (the camera's forward, not its position).
#pragma once
#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/view/PoseWatch.h"

class Camera;

class LookToCamera : public Component {
  NC_CLASS(LookToCamera)
 public:
  void Start() override;
  void Update() override;

 private:
  Ref<Camera> _camera;
  // The camera seldom turns, and most labels stand still (a pad's board, a seated
  // customer's): the facing is worked out again only when the camera's rotations move, and
  // set again only when the carrier's rotations or the label's own have moved since.
  Vec3 _facedForward{0, 0, 0};
  Quat _facing{1, 0, 0, 0};
  Quat _written{1, 0, 0, 0};  // the local rotation the last facing left
  bool _faced = false;
  PoseWatch _cameraWatch{PoseWatch::Parts::Rotation};
  PoseWatch _carrierWatch{PoseWatch::Parts::Rotation};
};
