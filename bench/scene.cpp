// Frame cost of the scene itself: lifecycle walk over many idle components, and Instantiate.
#include <benchmark/benchmark.h>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {
class Idle : public Component {
  NC_CLASS(Idle)
 public:
  float speed = 1;
  int32_t ticks = 0;
  void Update() override { ++ticks; }
};
NC_REGISTER(Idle, Component) {
  b.Field("speed", &Idle::speed);
  b.Field("ticks", &Idle::ticks);
}

std::string Name(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

void FrameOf10kObjects(benchmark::State& state) {
  ContextOptions o;
  o.logToStderr = false;
  Context ctx(o);
  for (int i = 0; i < 10000; ++i) ctx.scene().CreateObject(Name("O", i)).AddComponent<Idle>();
  ctx.RunFrame(1 / 60.f);
  for (auto _ : state) ctx.RunFrame(1 / 60.f);
}
BENCHMARK(FrameOf10kObjects)->Unit(benchmark::kMicrosecond);

void Instantiate20ObjectTemplate(benchmark::State& state) {
  ContextOptions o;
  o.logToStderr = false;
  Context ctx(o);
  Scene& s = ctx.scene();
  GameObject& tpl = s.CreateObject("Tpl", &s.templatesRoot());
  tpl.AddComponent<Idle>();
  for (int i = 0; i < 19; ++i) s.CreateObject(Name("Part", i), &tpl.transform()).AddComponent<Idle>();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<GameObject*> made;
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) made.push_back(&s.Instantiate(tpl));
    state.PauseTiming();
    for (auto* m : made) s.Destroy(*m);
    s.ProcessDestroys();
    state.ResumeTiming();
  }
}
BENCHMARK(Instantiate20ObjectTemplate)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
