// The radial ring round a hold-to-trigger zone: fills over 1.5 s from the zone's first
// time stop, empties at once when the player leaves.
#pragma once
#include "platform/core/Component.h"

class Image;
class PlayerActivatedObject;

class ActivationCircle : public Component {
  NC_CLASS(ActivationCircle)
 public:
  Ref<PlayerActivatedObject> playerActivatedObject;
  Ref<Image> circleImage;

  void Start() override;

 private:
  void Fill();
  void Empty();
};
