// Navigation mesh and crowd agents.
#pragma once

class Navigation {
 public:
  void Update(float dt);  // after the scheduler, before LateUpdate
};
