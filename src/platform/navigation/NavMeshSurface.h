// Walkable floor for the navigation mesh: the top face of a box placed by the object's
// Transform (position, rotation, scale). A `size.y` of 0 makes it a plane. Nothing changes
// until the mesh is rebuilt (Navigation::UpdateNav, or BuildNavMesh here).
#pragma once
#include <array>

#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/navigation/Navigation.h"  // NavMeshBuildSettings

class NavMeshSurface : public Component {
  NC_CLASS(NavMeshSurface)
 public:
  Vec3 center{0, 0, 0};   // local centre of the box
  Vec3 size{10, 0, 10};   // local size of the box
  // One mesh serves every surface: it is built with the settings of the first enabled
  // surface, and a surface whose settings differ is named in a warning.
  NavMeshBuildSettings settings;

  void OnEnable() override;
  void OnDisable() override;

  // Rebuilds the whole navigation mesh (every surface shares it).
  bool BuildNavMesh();
  // World corners of the floor face, in order round its edge.
  std::array<Vec3, 4> FloorCorners() const;
};
