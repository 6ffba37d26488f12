// Wipes a trail when its object is hidden, so it does not streak across the club when
// the object is shown somewhere else.
#pragma once
#include "platform/core/Component.h"

class TrailRenderer;

class OnDisableStopper : public Component {
  NC_CLASS(OnDisableStopper)
 public:
  Ref<TrailRenderer> trailRenderer;

  void OnDisable() override;
};
