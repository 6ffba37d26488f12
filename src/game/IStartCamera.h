// What the gameplay controller needs of the camera rig's controller: a cut to the start
// camera before each new menu. The camera controller implements it.
#pragma once

class IStartCamera {
 public:
  virtual ~IStartCamera() = default;
  virtual void ActivateStartCamera() = 0;
};
