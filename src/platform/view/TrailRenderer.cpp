/*
 * Ages the trail's points each late update, removes those past their lifetime, then adds the
 * object's world position if it has moved far enough.
 */
#include "platform/view/TrailRenderer.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Time.h"

NC_REGISTER(TrailRenderer, Component) {
  b.Field("time", &TrailRenderer::time);
  b.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  b.Field("width", &TrailRenderer::width);
  b.Field("color", &TrailRenderer::color);
  b.Field("emitting", &TrailRenderer::emitting);
}

void TrailRenderer::LateUpdate() {
  float dt = Ctx().time().deltaTime;
  for (auto& p : _points) p.age += dt;
  std::erase_if(_points, [&](const Point& p) { return p.age > time; });
  // Ageing comes first, so a trail that stops emitting still fades out.
  if (!emitting) return;
  Vec3 here = transform().position();
  if (_points.empty() || glm::length(here - _points.back().position) >= minVertexDistance) _points.push_back({here, 0});
}
