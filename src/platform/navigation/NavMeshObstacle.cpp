/*
 * Turns the box into what the mesh build cuts from the floor: its height range and a convex
 * outline in world x and z. Enabling and disabling only change Navigation's obstacle list, which
 * the next rebuild reads.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include <algorithm>
#include <array>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/Navigation.h"

NC_REGISTER(NavMeshObstacle, Component) {
  b.Field("center", &NavMeshObstacle::center);
  b.Field("size", &NavMeshObstacle::size);
}

void NavMeshObstacle::OnEnable() { Ctx().navigation().AddObstacle(*this); }
void NavMeshObstacle::OnDisable() { Ctx().navigation().RemoveObstacle(*this); }

void NavMeshObstacle::Footprint(float& minY, float& maxY, std::vector<Vec2>& hull) const {
  const Transform& t = transform();
  std::array<Vec2, 8> pts;
  minY = 1e30f;
  maxY = -1e30f;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the sides: i = 5 is +x, -y, +z.
    Vec3 local = center + 0.5f * size * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    Vec3 w = t.TransformPoint(local);
    minY = std::min(minY, w.y);
    maxY = std::max(maxY, w.y);
    pts[size_t(i)] = Vec2(w.x, w.z);
  }
  // Convex hull seen from above (monotone chain), so any rotation gives a proper outline.
  std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Positive for a left turn; the loops drop the middle point otherwise, which removes the doubled
  // corners of an upright box.
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  hull.assign(2 * pts.size(), Vec2(0));
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-9f) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 1e-9f) --k;
    hull[k++] = pts[i];
  }
  // The upper chain ends on the starting point again, so that copy goes.
  hull.resize(k > 1 ? k - 1 : k);
}
