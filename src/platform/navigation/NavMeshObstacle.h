// A box that the navigation mesh leaves out: the floor under its footprint, and around it
// by the agent radius, is not walkable, however low the box is. The box is placed by the
// object's Transform. Nothing changes until the mesh is rebuilt (Navigation::UpdateNav).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class NavMeshObstacle : public Component {
  NC_CLASS(NavMeshObstacle)
 public:
  Vec3 center{0, 0, 0};  // local centre of the box
  Vec3 size{1, 1, 1};    // local size of the box

  void OnEnable() override;
  void OnDisable() override;

  // Footprint on the floor: the convex outline of the box seen from above (world x, z in
  // each Vec2) into `outline` (its room is kept: a rebuild reuses it), and the world
  // heights of its bottom and top.
  void Footprint(float& minY, float& maxY, std::vector<Vec2>& outline) const;
};
