// Told once that a freshly built area now exists. A building revealed by a pay pad carries
// one component implementing this; the pad calls the first such component on the object.
#pragma once

class IActivation {
 public:
  virtual ~IActivation() = default;
  virtual void Activate() = 0;
};
