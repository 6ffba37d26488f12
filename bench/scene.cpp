// Frame cost of the scene itself: lifecycle walk over many idle components, and Instantiate.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {
// Update does next to nothing, so a frame over many of these measures the scene's walk and the
// virtual call rather than component work.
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
  // One frame runs before timing starts, so that first-frame work on the new components is not
  // counted.
  ctx.RunFrame(1 / 60.f);
  for (auto _ : state) ctx.RunFrame(1 / 60.f);
}
BENCHMARK(FrameOf10kObjects)->Unit(benchmark::kMicrosecond);

// An iteration makes 1,000 copies of a 20-object tree (the root and 19 parts), so a result in
// milliseconds reads directly as microseconds per copy.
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
    // Starts empty in each iteration, so the growth of this vector is part of the measured time.
    std::vector<GameObject*> made;
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) made.push_back(&s.Instantiate(tpl));
    state.PauseTiming();
    for (auto* m : made) s.Destroy(*m);
    // No frame runs in this loop, so the destroys are processed by hand, untimed, before the next
    // batch is made.
    s.ProcessDestroys();
    state.ResumeTiming();
  }
}
BENCHMARK(Instantiate20ObjectTemplate)->Unit(benchmark::kMillisecond);

// World poses read every frame (labels, agents, colliders, the camera) over a club-shaped
// tree, 4 levels down, while a tenth of the leaves and one of the areas move each frame.
void WorldPoseReadsWithSomeMoving(benchmark::State& state) {
  ContextOptions o;
  o.logToStderr = false;
  Context ctx(o);
  Scene& s = ctx.scene();
  std::vector<Transform*> areas, leaves;
  GameObject& club = s.CreateObject("Club");
  for (int a = 0; a < 10; ++a) {
    Transform& area = s.CreateObject(Name("Area", a), &club.transform()).transform();
    area.localPosition = Vec3(float(a) * 6, 0, 0);
    areas.push_back(&area);
    for (int b = 0; b < 10; ++b) {
      Transform& station = s.CreateObject(Name("Station", b), &area).transform();
      station.localPosition = Vec3(0, 0, float(b) * 3);
      // Stations turn by 0 to 81 degrees, so a leaf's world pose depends on its parent's rotation
      // as well as on offsets.
      station.SetLocalEulerAngles(Vec3(0, float(b) * 9, 0));
      for (int c = 0; c < 10; ++c) {
        Transform& leaf = s.CreateObject(Name("Leaf", c), &station).transform();
        leaf.localPosition = Vec3(0.3f * float(c), 1, 0);
        leaves.push_back(&leaf);
      }
    }
  }
  int frame = 0;
  float sum = 0;
  for (auto _ : state) {
    ++frame;
    // Frame 13 picks area 3 and sets x = 18, its built position, and z = 0.06: only z shifts, by
    // at most 0.06.
    areas[size_t(frame % 10)]->localPosition = Vec3(float(frame % 10) * 6, 0, float(frame % 7) * 0.01f);
    // Leaves were added ten to a station, so i % 10 is the leaf's number in its station. Frame 13
    // writes leaves 3, 13, up to 993, and each keeps its built x of 0.9.
    for (size_t i = size_t(frame % 10); i < leaves.size(); i += 10)
      leaves[i]->localPosition = Vec3(0.3f * float(i % 10), 1 + float(frame % 5) * 0.01f, 0);
    for (Transform* t : leaves) {
      Vec3 p = t->position();
      sum += p.x + t->forward().z;
    }
  }
  // Using the sum after the loop keeps the compiler from dropping the pose reads as dead code.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(WorldPoseReadsWithSomeMoving)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
