/*
 * Gathers renderers depth first into a flat list and folds their world boxes into one, from which
 * the scale helper derives its factors.
 */
#include "collectables/BoundCalculator.h"

#include "platform/core/GameObject.h"
#include "platform/view/Renderer.h"

namespace {
void CollectSubtree(const GameObject& o, std::vector<const Renderer*>& out) {
  if (!o.activeSelf()) return;
  for (auto* r : o.GetComponents<Renderer>()) out.push_back(r);
  for (Transform* c : o.transform().children()) CollectSubtree(c->gameObject(), out);
}

void CollectChildren(const GameObject& o, std::vector<const Renderer*>& out) {
  for (Transform* c : o.transform().children()) CollectSubtree(c->gameObject(), out);
}

// Seeded with the first box instead of a default one, which would pull the origin into the union.
Bounds Union(const std::vector<const Renderer*>& rs) {
  if (rs.empty()) return {};
  Bounds b = rs[0]->bounds();
  for (size_t i = 1; i < rs.size(); ++i) b.Encapsulate(rs[i]->bounds());
  return b;
}
}  // namespace

Bounds BoundCalculator::GetBounds(const GameObject& object) {
  std::vector<const Renderer*> rs;
  // The measured object's own active flag is not tested here, so a switched-off template still
  // yields its box.
  if (auto* own = object.GetComponent<Renderer>()) rs.push_back(own);
  CollectChildren(object, rs);
  return Union(rs);
}

Bounds BoundCalculator::GetBounds(const std::vector<const GameObject*>& objects) {
  std::vector<const Renderer*> rs;
  for (const GameObject* o : objects)
    if (o) CollectChildren(*o, rs);
  return Union(rs);
}

Vec3 BoundCalculator::SetUnitScale(const GameObject& object, float x, float y, float z) {
  Vec3 s = GetBounds(object).size();
  Vec3 k = object.transform().localScale;
  // A zero size cannot be scaled to a footprint; keep that axis as it is.
  float fx = s.x != 0 ? x / s.x : 1.f;
  float fz = s.z != 0 ? z / s.z : 1.f;
  // For a 2 by 4 footprint asked to fit 1 by 1, fx is 0.5 and fz 0.25, so y = -1 shrinks the
  // height by 0.25. Any other y is itself the height factor, not a target height.
  float fy = y != -1 ? y : std::min(fx, fz);
  return Vec3(k.x * fx, k.y * fy, k.z * fz);
}
