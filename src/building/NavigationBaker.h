// Rebuilds the club's navigation mesh: once, 1 s of real time after it is created, and
// whenever a pay pad's building has grown in.
#pragma once
#include <vector>

#include "platform/core/Component.h"

class NavMeshSurface;

class NavigationBaker : public Component {
  NC_CLASS(NavigationBaker)
 public:
  struct Statics {
    Ref<NavigationBaker> instance;
    bool warnedMissing = false;
  };
  static NavigationBaker* instance();

  std::vector<Ref<NavMeshSurface>> surfaces;

  void Awake() override;
  // One rebuild of the mesh from the listed surfaces, in list order (every enabled
  // surface when the list is empty): they share one mesh.
  void UpdateNav();
  // Through the baker when there is one; without one, rebuilds directly and says so once.
  static void Rebuild();
  int rebuildCount() const { return _rebuilds; }

 private:
  int _rebuilds = 0;
  std::vector<NavMeshSurface*> _listed;  // kept: a rebuild that changes nothing allocates nothing
};
