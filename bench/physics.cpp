// Physics step cost with a club-sized crowd: 2,000 still trigger zones on a 100 x 100 floor
// and 200 characters walking through them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/core/Scene.h"
#include "platform/physics/SphereCollider.h"

namespace {

struct Zone : Component {
  int contacts = 0;
  void OnTriggerStay(Collider&) override { ++contacts; }
};

struct Club {
  Context ctx;
  std::vector<CharacterController*> walkers;
  std::vector<Vec3> headings;

  Club() {
    ctx.log().SetStderr(false);
    Scene& scene = ctx.scene();
    GameObject& floor = scene.CreateObject("floor");
    floor.layer = 10;
    floor.transform().localPosition = {50, -0.5f, 50};
    floor.AddComponent<BoxCollider>().size = {100, 1, 100};
    // 40 x 50 zones, alternately boxes and spheres, a little above the floor.
    for (int i = 0; i < 2000; ++i) {
      GameObject& z = scene.CreateObject("zone");
      z.layer = 13;
      z.transform().localPosition = {1.25f + 2.5f * float(i % 40), 0.6f, 1.f + 2.f * float(i / 40)};
      Collider* c;
      if (i % 2) c = &z.AddComponent<BoxCollider>();
      else c = &z.AddComponent<SphereCollider>();
      c->isTrigger = true;
      z.AddComponent<Zone>();
    }
    for (int i = 0; i < 200; ++i) {
      GameObject& w = scene.CreateObject("walker");
      w.layer = 8;
      w.transform().localPosition = {2.f + 4.7f * float(i % 20), 0.f, 2.f + 9.5f * float(i / 20)};
      auto& cc = w.AddComponent<CharacterController>();
      cc.center = {0, 1, 0};
      cc.radius = 0.3f;
      cc.height = 1.8f;
      walkers.push_back(&cc);
      float a = float(i) * 2.399f;
      headings.push_back(Vec3(std::cos(a), 0, std::sin(a)) * 4.f);
    }
    ctx.physics().Step(0.02f);
  }

  void Walk(int frame) {
    for (size_t i = 0; i < walkers.size(); ++i) {
      // Turn round at the walls so everyone stays in the club.
      Vec3 p = walkers[i]->transform().position();
      if (p.x < 1 || p.x > 99) headings[i].x = p.x < 1 ? std::abs(headings[i].x) : -std::abs(headings[i].x);
      if (p.z < 1 || p.z > 99) headings[i].z = p.z < 1 ? std::abs(headings[i].z) : -std::abs(headings[i].z);
      walkers[i]->Move((headings[i] + Vec3(0, frame % 2 ? -0.5f : 0.f, 0)) * 0.02f);
    }
  }
};

// The step alone: characters teleported along their paths, as the frame loop's movers would.
void BM_PhysicsStep(benchmark::State& state) {
  Club club;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < club.walkers.size(); ++i) {
      Transform& t = club.walkers[i]->transform();
      Vec3 p = t.localPosition + club.headings[i] * 0.02f;
      if (p.x < 1 || p.x > 99) club.headings[i].x = -club.headings[i].x;
      if (p.z < 1 || p.z > 99) club.headings[i].z = -club.headings[i].z;
      t.localPosition = p;
    }
    state.ResumeTiming();
    club.ctx.physics().Step(0.02f);
    ++frame;
  }
  state.counters["pairs"] = double(club.ctx.physics().triggerPairCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

// 200 collide-and-slide moves and the step that follows: one fixed step of the game.
void BM_PhysicsStepWithMoves(benchmark::State& state) {
  Club club;
  int frame = 0;
  for (auto _ : state) {
    club.Walk(frame++);
    club.ctx.physics().Step(0.02f);
  }
  state.counters["pairs"] = double(club.ctx.physics().triggerPairCount());
}
BENCHMARK(BM_PhysicsStepWithMoves)->Unit(benchmark::kMillisecond);

// The still scene: what 2,201 colliders that do not move cost per step.
void BM_PhysicsStepStill(benchmark::State& state) {
  Club club;
  for (auto _ : state) club.ctx.physics().Step(0.02f);
}
BENCHMARK(BM_PhysicsStepStill)->Unit(benchmark::kMillisecond);

// Scenery as the club holds it: 2,000 still trigger zones three levels down (club, area,
// station), and one carrier walking with a stack of 20 items, each with its collider, under
// it: what a moving parent and a still, nested club cost per step.
struct NestedClub {
  Context ctx;
  Transform* carrier = nullptr;

  NestedClub() {
    ctx.log().SetStderr(false);
    Scene& scene = ctx.scene();
    GameObject& club = scene.CreateObject("club");
    for (int a = 0; a < 20; ++a) {
      GameObject& area = scene.CreateObject("area", &club.transform());
      area.transform().localPosition = {8.5f * float(a % 5), 0, 40.f * float(a / 5)};
      for (int s = 0; s < 10; ++s) {
        GameObject& station = scene.CreateObject("station", &area.transform());
        station.transform().localPosition = {0, 0, 3.5f * float(s)};
        for (int z = 0; z < 10; ++z) {
          GameObject& zone = scene.CreateObject("zone", &station.transform());
          zone.layer = 13;
          zone.transform().localPosition = {1.5f * float(z % 5), 0.6f, 1.5f * float(z / 5)};
          zone.AddComponent<BoxCollider>().isTrigger = true;
        }
      }
    }
    GameObject& walker = scene.CreateObject("carrier");
    walker.layer = 8;
    walker.AddComponent<SphereCollider>().isTrigger = true;
    GameObject& stack = scene.CreateObject("stack", &walker.transform());
    stack.transform().localPosition = {0, 1, -0.4f};
    for (int i = 0; i < 20; ++i) {
      GameObject& item = scene.CreateObject("item", &stack.transform());
      item.layer = 9;
      item.transform().localPosition = {0, 0.1f * float(i), 0};
      item.AddComponent<BoxCollider>().size = {0.3f, 0.1f, 0.3f};
    }
    carrier = &walker.transform();
    ctx.physics().Step(0.02f);
  }
};

void BM_PhysicsStepNestedStill(benchmark::State& state) {
  NestedClub club;
  for (auto _ : state) club.ctx.physics().Step(0.02f);
}
BENCHMARK(BM_PhysicsStepNestedStill)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepCarriedStack(benchmark::State& state) {
  NestedClub club;
  int frame = 0;
  for (auto _ : state) {
    float t = float(frame++) * 0.02f;
    club.carrier->localPosition = {20 + 15 * std::sin(t * 0.3f), 0, 80 + 60 * std::cos(t * 0.2f)};
    club.ctx.physics().Step(0.02f);
  }
  state.counters["pairs"] = double(club.ctx.physics().triggerPairCount());
}
BENCHMARK(BM_PhysicsStepCarriedStack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
