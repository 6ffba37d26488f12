/*
 * Registers a walkable box, checks its values and gives the mesh build its floor as four world
 * points. Enabling and disabling only change Navigation's list of surfaces; the mesh follows when
 * UpdateNav runs, through BuildNavMesh or otherwise.
 */
#include "platform/navigation/NavMeshSurface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/Navigation.h"

NC_REGISTER(NavMeshSurface, Component) {
  b.Field("center", &NavMeshSurface::center);
  b.Field("size", &NavMeshSurface::size);
  b.Field("settings", &NavMeshSurface::settings);
  // Caught here, the mesh build never sees a floor it cannot voxelise.
  b.Validate([](const Component& c, const auto& error) {
    const auto& s = static_cast<const NavMeshSurface&>(c);
    if (std::string p = s.settings.Problem(); !p.empty()) error("settings", p);
    const float kMax = NavMeshBuildSettings::kMaxExtent;
    const char* const axis[3] = {"0", "1", "2"};
    const std::string limit = std::to_string(int(kMax));
    for (int i = 0; i < 3; ++i) {
      bool flat = i == 1;  // a plane has no height
      float v = s.size[i];
      // NaN would slip through the comparisons, so isfinite is asked as well.
      if (!std::isfinite(v) || v < 0 || v > kMax || (!flat && v <= 0))
        error(std::string("size/") + axis[i], (flat ? "height out of range: 0 to " : "width out of range: above 0 to ") + limit);
      if (!std::isfinite(s.center[i]) || std::fabs(s.center[i]) > kMax)
        error(std::string("center/") + axis[i], "out of range: within " + limit + " of the object");
    }
    // Sides within their limits can still need too many cells: 100 wide at a cellSize of 0.1 is
    // 1000 cells along that side.
    float widest = std::max(s.size.x, s.size.z);
    if (std::isfinite(widest) && s.settings.cellSize > 0 && widest / s.settings.cellSize > float(NavMeshBuildSettings::kMaxCells))
      error("size", "spans more than " + std::to_string(NavMeshBuildSettings::kMaxCells) + " cells of cellSize " +
                        std::to_string(s.settings.cellSize) + ": raise cellSize or split the floor");
  });
}

void NavMeshSurface::OnEnable() { Ctx().navigation().AddSurface(*this); }
void NavMeshSurface::OnDisable() { Ctx().navigation().RemoveSurface(*this); }

// Also true when no tile's inputs changed and the mesh was left as it is.
bool NavMeshSurface::BuildNavMesh() { return Ctx().navigation().UpdateNav(); }

std::array<Vec3, 4> NavMeshSurface::FloorCorners() const {
  const Transform& t = transform();
  float top = center.y + size.y * 0.5f, hx = size.x * 0.5f, hz = size.z * 0.5f;
  // Gather splits the face into triangles (0,1,2) and (0,2,3) and measures its area from corners
  // 0, 1 and 3, so the corners must run round the edge; crossing over would fold the floor.
  return {t.TransformPoint(Vec3(center.x - hx, top, center.z - hz)), t.TransformPoint(Vec3(center.x + hx, top, center.z - hz)),
          t.TransformPoint(Vec3(center.x + hx, top, center.z + hz)), t.TransformPoint(Vec3(center.x - hx, top, center.z + hz))};
}
