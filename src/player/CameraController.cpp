/*
 * Chooses the shown camera by changing priorities and leaves the picking and blending to
 * CameraBrain. The Activate methods all go through ActivateCamera, which lowers the old camera,
 * sets the brain's blend time and raises the new one; the rig acts on this at its next update.
 * Start hooks the switch to the game camera to the start of gameplay, and ShakeGameCamera drives
 * the noise gain for a limited time.
 */
#include "player/CameraController.h"

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/view/CameraBrain.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Tween.h"
#include "platform/view/VirtualCamera.h"

NC_ENUM_DEFINE(CameraController::CameraType, {"StartCamera", 0}, {"GameCamera", 1}, {"FocusCamera", 2},
               {"FocusCamera2", 3})

NC_REGISTER(CameraController, Component) {
  b.Field("startCamera", &CameraController::startCamera);
  b.Field("gameCamera", &CameraController::gameCamera);
  b.Field("focusCamera", &CameraController::focusCamera);
  b.Field("focusCamera2", &CameraController::focusCamera2);
  b.Field("brain", &CameraController::brain);
  b.Field("defaultBlendTime", &CameraController::defaultBlendTime);
  b.Field("activeCameraType", &CameraController::activeCameraType);
}

// Taken once here: assigning gameCamera later does not change which camera shakes.
void CameraController::Awake() { _gameCameraNoise = gameCamera; }

void CameraController::Start() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  if (!gc) return;
  // The callback holds a Ref, not a bare pointer, so it does nothing once the controller is gone.
  Ref<CameraController> self = this;
  gc->OnGameplayStarted.Subscribe([self] {
    if (CameraController* c = self.Get()) c->ActivateGameCamera();
  });
}

VirtualCamera* CameraController::GetCamera(CameraType type) const {
  switch (type) {
    case CameraType::GameCamera: return gameCamera.Get();
    case CameraType::FocusCamera: return focusCamera.Get();
    case CameraType::FocusCamera2: return focusCamera2.Get();
    default: return startCamera.Get();  // values outside the list read as the start camera
  }
}

void CameraController::ActivateCamera(CameraType type, float blendTime) {
  // Lowering comes before raising, so activating the camera already active leaves it at 10 rather
  // than 9.
  if (VirtualCamera* old = GetCamera(activeCameraType)) old->priority = _deActiveCameraPriority;
  activeCameraType = type;
  // Exactly -1 selects the default; 0 reaches the brain as it is and makes a cut.
  float blend = blendTime == -1 ? defaultBlendTime : blendTime;
  if (CameraBrain* b = brain.Get()) b->defaultBlendTime = blend;
  if (VirtualCamera* now = GetCamera(type)) now->priority = _activeCameraPriority;
}

void CameraController::ActivateStartCamera() { ActivateCamera(CameraType::StartCamera, 0); }
void CameraController::ActivateGameCamera() { ActivateCamera(CameraType::GameCamera, -1); }

void CameraController::ActivateFocusCamera(Transform& target) {
  // Targets are set before the switch, so the rig's first pose of this camera already frames the
  // new place.
  if (VirtualCamera* c = focusCamera.Get()) {
    c->follow = target;
    c->lookAt = target;
  }
  ActivateCamera(CameraType::FocusCamera, 0.75f);
}

void CameraController::ActivateFocusCamera2(Transform& target) {
  if (VirtualCamera* c = focusCamera2.Get()) {
    c->follow = target;
    c->lookAt = target;
  }
  ActivateCamera(CameraType::FocusCamera2, 0.75f);
}

void CameraController::SetCameraTargets(Transform& target) {
  for (VirtualCamera* c : {gameCamera.Get(), startCamera.Get()})
    if (c) {
      c->follow = target;
      c->lookAt = target;
    }
}

// Changes the priority only; activeCameraType stays as it was.
void CameraController::DeActivateCamera(VirtualCamera& camera) { camera.priority = _deActiveCameraPriority; }

void CameraController::ShakeGameCamera(float intensity, float time) {
  // A shake asked for during another is dropped: it neither extends nor strengthens the running
  // one.
  if (_isShaking) return;
  VirtualCamera* noise = _gameCameraNoise.Get();
  if (!noise) return;
  _isShaking = true;
  noise->noiseAmplitudeGain = intensity;
  Ref<CameraController> self = this;
  tween::DelayedCall(time, [self] {
    CameraController* c = self.Get();
    if (!c) return;
    if (VirtualCamera* n = c->_gameCameraNoise.Get()) n->noiseAmplitudeGain = 0;
    c->_isShaking = false;
  });
}
