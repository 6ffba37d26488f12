#include "platform/navigation/NavMeshSurface.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/Navigation.h"

NC_REGISTER(NavMeshSurface, Component) {
  b.Field("center", &NavMeshSurface::center);
  b.Field("size", &NavMeshSurface::size);
  b.Field("settings", &NavMeshSurface::settings);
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
