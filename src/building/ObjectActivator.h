// Shows its list of objects, in order, every time it is enabled.
#pragma once
#include <vector>

#include "platform/core/Component.h"

class ObjectActivator : public Component {
  NC_CLASS(ObjectActivator)
 public:
  std::vector<Ref<GameObject>> objects;

  void OnEnable() override;
};
