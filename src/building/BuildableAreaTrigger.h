// The pad's trigger volume: passes the contacts it hears on to its pad.
#pragma once
#include "platform/core/Component.h"

class BuildableArea;

class BuildableAreaTrigger : public Component {
  NC_CLASS(BuildableAreaTrigger)
 public:
  Ref<BuildableArea> buildableArea;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};
