// Puts one transport agent into the level: before its first frame it instantiates
// `transportAgent` at startPoint. `endPoint` is a setting that nothing reads yet.
#pragma once
#include "platform/core/Component.h"

class Transporter : public Component {
  NC_CLASS(Transporter)
 public:
  Ref<GameObject> transportAgent;
  Ref<Transform> startPoint;
  Ref<Transform> endPoint;

  void Start() override;

  GameObject* agent() const { return _agent.Get(); }

 private:
  Ref<GameObject> _agent;
};
