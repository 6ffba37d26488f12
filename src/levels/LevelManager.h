// The directory of one level: its shared places and the lists of places open to
// customers. Before its first frame it makes itself the active level of the scene's
// level controller (content should already point the controller at it, since places
// built in an earlier run register before this component's first frame).
#pragma once
#include <vector>

#include "platform/Component.h"

class FinishController;
class SplinePath;
class Transform;

class LevelManager : public Component {
  NC_CLASS(LevelManager)
 public:
  std::vector<Ref<SplinePath>> splineList;  // one entry per child in order; empty for a child without a path
  Ref<FinishController> finishController;
  std::vector<Ref<Transform>> exitPoints;

  void SetPlayer(Component*) {}  // the player needs nothing from the level here
  void Start() override;
};
