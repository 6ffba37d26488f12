/*
 * Turns completed demands into short screen-space animations. The constructor's subscription
 * appends a burst per completion; Draw drops the expired ones and works out the rest from their
 * age alone, so no animation state is kept. The destructor must unsubscribe, because the callback
 * captures this object.
 */
#include "app/ServedBursts.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "platform/base/Time.h"
#include "platform/core/Context.h"
#include "platform/core/Transform.h"
#include "platform/view/Camera.h"

namespace {
constexpr float kLife = 0.9f;          // seconds a burst lasts
constexpr float kHeight = 2.7f;        // over the customer's root, where the bubble floats
constexpr size_t kMaxBursts = 24;      // a wave of hand-overs never floods the screen
constexpr float kRadius = 30.f;        // framebuffer pixels at full size
}  // namespace

ServedBursts::ServedBursts(Context& ctx) : _ctx(ctx), _event(&CustomerDemandController::OnDemandCompleted()) {
  _subscription = _event->Subscribe([this](CustomerController& c) {
    // At the cap the oldest burst goes, since they are appended in time order.
    if (_bursts.size() >= kMaxBursts) _bursts.erase(_bursts.begin());
    Transform& t = c.transform();
    _bursts.push_back({Ref<Transform>(t), t.position(), _ctx.time().unscaledTime});
  });
}

ServedBursts::~ServedBursts() { _event->Unsubscribe(_subscription); }

void ServedBursts::Draw(ImDrawList* dl, Vec2 screen, float ps, const Camera* camera) {
  double now = _ctx.time().unscaledTime;
  // Expiry comes before the early return, so bursts still age out when nothing can be drawn.
  std::erase_if(_bursts, [&](const Burst& b) { return now - b.start > kLife; });
  if (!dl || !camera || ps <= 0) return;
  for (Burst& b : _bursts) {
    // The burst follows the customer while the handle resolves, then stays at the last position
    // read.
    if (const Transform* t = b.at.Get()) b.last = t->position();
    Vec3 p = camera->WorldToScreenPoint(b.last + Vec3(0, kHeight, 0), screen);
    if (p.z <= 0) continue;
    float k = float(now - b.start) / kLife;  // 0..1
    ImVec2 c(p.x / ps, (screen.y - p.y) / ps - 40.f * k / ps);
    // Grows to 1.2 times full size at k = 0.25, then settles to 1 by k = 0.5; at k = 0.125 it is
    // 0.6.
    float pop = k < 0.25f ? k / 0.25f * 1.2f : 1.2f - 0.2f * std::min(1.f, (k - 0.25f) / 0.25f);
    // Opaque until k = 0.6, then linear to nothing at 1: k = 0.8 gives 0.5.
    float r = kRadius * pop / ps, fade = 1 - std::max(0.f, (k - 0.6f) / 0.4f);
    auto col = [fade](int r8, int g8, int b8, float a) { return IM_COL32(r8, g8, b8, int(255 * a * fade)); };
    // Coins thrown out in a ring, falling back as they fade.
    for (int i = 0; i < 6; ++i) {
      float a = float(i) * 1.0472f + 0.3f;
      float d = (18.f + 60.f * k) / ps;
      ImVec2 q(c.x + std::cos(a) * d, c.y + std::sin(a) * d * 0.7f - 30.f * k * (1 - k) / ps + 40.f * k * k / ps);
      dl->AddCircleFilled(q, 7.f / ps, col(245, 197, 66, 1), 12);
      dl->AddCircle(q, 5.f / ps, col(201, 149, 28, 1), 12, 1.5f / ps);
    }
    dl->AddCircleFilled(ImVec2(c.x + 2 / ps, c.y + 3 / ps), r, col(0, 0, 0, 0.3f), 24);
    dl->AddCircleFilled(c, r, col(61, 220, 132, 1), 24);
    ImVec2 tick[3] = {ImVec2(c.x - r * 0.45f, c.y + r * 0.02f), ImVec2(c.x - r * 0.1f, c.y + r * 0.38f),
                      ImVec2(c.x + r * 0.5f, c.y - r * 0.35f)};
    dl->AddPolyline(tick, 3, col(255, 255, 255, 1), 0, std::max(2.f, r * 0.22f));
  }
}
