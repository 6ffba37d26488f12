// The little reward when a customer gets what it wanted: where its bubble was, a green
// disc with a tick pops up and a few coins fly out and fade, over under a second of real
// time. It listens to the demands' class-wide completion, so every way of serving (the
// player, a waiter) shows it.
#pragma once
#include <cstdint>
#include <vector>

#include "game/Event.h"
#include "platform/base/Handle.h"
#include "platform/base/Math.h"

struct ImDrawList;
class Camera;
class Context;
class CustomerController;
class Transform;

class ServedBursts {
 public:
  explicit ServedBursts(Context& ctx);
  ~ServedBursts();
  ServedBursts(const ServedBursts&) = delete;
  ServedBursts& operator=(const ServedBursts&) = delete;
  // `screen`: framebuffer pixels; `pointScale`: framebuffer pixels per ImGui unit.
  void Draw(ImDrawList* list, Vec2 screen, float pointScale, const Camera* camera);
  size_t active() const { return _bursts.size(); }

 private:
  struct Burst {
    Ref<Transform> at;
    Vec3 last{0};  // where it was last seen, should the customer go back to its pool
    double start = 0;
  };
  Context& _ctx;
  Event<CustomerController&>* _event;  // the class-wide completion, kept by the context
  uint32_t _subscription = 0;
  std::vector<Burst> _bursts;
};
