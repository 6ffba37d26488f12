// Shows one object before its own first frame.
#pragma once
#include "platform/core/Component.h"

class EnableOnStart : public Component {
  NC_CLASS(EnableOnStart)
 public:
  Ref<GameObject> activated;

  void Start() override;
};
