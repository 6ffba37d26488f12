// Colliders, trigger contacts and the character controller.
#pragma once

class Physics {
 public:
  void Step(float dt);  // one fixed step: moves, then trigger enter/stay/exit
};
