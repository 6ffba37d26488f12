// Marks a built area that needs no registration: building it is all there is.
#pragma once
#include "building/IActivation.h"
#include "platform/core/Component.h"

class ChipProducer : public Component, public IActivation {
  NC_CLASS(ChipProducer)
 public:
  void Activate() override {}
};
