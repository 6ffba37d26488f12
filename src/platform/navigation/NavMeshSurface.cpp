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
    for (int i = 0; i < 3; ++i) {
      bool flat = i == 1;  // a plane has no height
      float v = s.size[i];
      if (!std::isfinite(v) || v < 0 || v > kMax || (!flat && v <= 0))
        error("size/" + std::to_string(i), std::string(flat ? "height" : "width") + " out of range: " + (flat ? "0" : "above 0") +
                                               " to " + std::to_string(int(kMax)));
      if (!std::isfinite(s.center[i]) || std::fabs(s.center[i]) > kMax)
        error("center/" + std::to_string(i), "out of range: within " + std::to_string(int(kMax)) + " of the object");
    }
    float widest = std::max(s.size.x, s.size.z);
    if (std::isfinite(widest) && s.settings.cellSize > 0 && widest / s.settings.cellSize > float(NavMeshBuildSettings::kMaxCells))
      error("size", "spans more than " + std::to_string(NavMeshBuildSettings::kMaxCells) + " cells of cellSize " +
                        std::to_string(s.settings.cellSize) + ": raise cellSize or split the floor");
  });
}

void NavMeshSurface::OnEnable() { Ctx().navigation().AddSurface(*this); }
void NavMeshSurface::OnDisable() { Ctx().navigation().RemoveSurface(*this); }

bool NavMeshSurface::BuildNavMesh() { return Ctx().navigation().UpdateNav(); }

std::array<Vec3, 4> NavMeshSurface::FloorCorners() const {
  const Transform& t = transform();
  float top = center.y + size.y * 0.5f, hx = size.x * 0.5f, hz = size.z * 0.5f;
  return {t.TransformPoint(Vec3(center.x - hx, top, center.z - hz)), t.TransformPoint(Vec3(center.x + hx, top, center.z - hz)),
          t.TransformPoint(Vec3(center.x + hx, top, center.z + hz)), t.TransformPoint(Vec3(center.x - hx, top, center.z + hz))};
}
