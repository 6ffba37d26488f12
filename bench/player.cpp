// Game-logic cost of a busy frame for the player: 40 items carried (their flights landed)
// while walking past 10 counters and 5 money stacks of 50 notes each, all in trigger reach,
// with the stacks refilled so every frame pays notes into the player.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/collectables/ClubFixture.h"  // the same small club the tests build
#include "collectables/CollectPoint.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/Transform.h"
#include "player/InputHandler.h"
#include "production/CollectableProducer.h"

using namespace club;

namespace {
void PlayerFrame(benchmark::State& state) {
  Club c;
  Scene& s = c.ctx.scene();
  s.BeginBatch();
  auto& stick = s.CreateObject("Joystick").AddComponent<FixedJoystick>();
  auto& input = s.CreateObject("Input").AddComponent<InputHandler>();
  input.joystick = &stick;
  std::vector<CollectableProducer*> stacks;
  for (int i = 0; i < 15; ++i) {
    GameObject& z = s.CreateObject(i < 10 ? "Counter" : "MoneyStack");
    z.transform().localPosition = Vec3(float(i % 5) * 1.5f - 3.f, 0, float(i / 5) * 1.5f - 1.5f);
    z.layer = kCollectingAreaLayer;
    z.tag = i < 10 ? "CollectPoint" : "CollectableProducer";
    auto& col = z.AddComponent<BoxCollider>();
    col.isTrigger = true;
    col.size = Vec3(8, 2, 8);  // all in reach of the player
    if (i < 10) {
      auto& p = z.AddComponent<CollectPoint>();
      p.maxSize = 20;
      p.collectableType = CollectableType::Beer;
    } else {
      auto& p = z.AddComponent<CollectableProducer>();
      p.maxSize = 50;
      stacks.push_back(&p);
    }
  }
  s.EndBatch();
  c.Frame();
  stick.gameObject().SetActive(true);
  c.playerController->Start();
  for (int i = 0; i < 40; ++i) c.carrier->AddCollectable(c.Take(CollectableType(1 + i % 5)));
  for (auto* p : stacks)
    while (p->ProduceCollectable(p->transform().position())) {}
  c.Seconds(2);
  // Walk in a slow circle through the zones.
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    stick.SetAxes(Vec2(std::sin(t), std::cos(t)) * 0.3f);
    for (auto* p : stacks)
      if (p->Count() < 45) p->ProduceCollectable(p->transform().position());
    c.Frame();
  }
  state.counters["carried"] = c.carrier->CarriedCount();
  state.counters["balance"] = c.balance();
}
BENCHMARK(PlayerFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
BENCHMARK_MAIN();
