// Switches the rig between its four virtual cameras: the start camera before play, the
// game camera that follows the player, and two focus cameras for the short looks at a
// place just unlocked or upgraded. Only the camera being left is lowered (to 9) and the
// new one raised (to 10); the rig blends over the blend time set on every switch.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"

class CameraBrain;
class VirtualCamera;

class CameraController : public Component {
  NC_CLASS(CameraController)
 public:
  enum class CameraType : int32_t { StartCamera = 0, GameCamera = 1, FocusCamera = 2, FocusCamera2 = 3 };

  Ref<VirtualCamera> startCamera;
  Ref<VirtualCamera> gameCamera;
  Ref<VirtualCamera> focusCamera;
  Ref<VirtualCamera> focusCamera2;
  Ref<CameraBrain> brain;
  float defaultBlendTime = 1;
  CameraType activeCameraType = CameraType::StartCamera;

  void Awake() override;
  void Start() override;

  // blendTime -1: defaultBlendTime.
  void ActivateCamera(CameraType cameraType, float blendTime);
  void ActivateStartCamera();
  void ActivateGameCamera();
  void ActivateFocusCamera(Transform& target);
  void ActivateFocusCamera2(Transform& target);
  void SetCameraTargets(Transform& target);
  VirtualCamera* GetCamera(CameraType cameraType) const;
  void DeActivateCamera(VirtualCamera& camera);
  void ShakeGameCamera(float intensity, float time);
  bool isShaking() const { return _isShaking; }

 private:
  int32_t _activeCameraPriority = 10;
  int32_t _deActiveCameraPriority = 9;
  Ref<VirtualCamera> _gameCameraNoise;  // the game camera's noise lives on the camera itself
  bool _isShaking = false;
};

const EnumInfo& DescribeEnum(CameraController::CameraType);
