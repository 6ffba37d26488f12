// Cost of the end-of-frame commit of the profile database, on a file in /tmp: with no
// change (must be next to nothing), with one, 50 and 500 changed keys (target for 50:
// at most 0.3 ms), and the club's usual writing frame (PlayFrame). "Commit" times the
// commit alone; "Frame" adds the typed writes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/SaveStore.h"
#include "platform/stores/Stores.h"

namespace {
struct Profile {
  std::string dir;
  Log log{true, ""};
  std::unique_ptr<Stores> stores;
  std::vector<std::string> keys;
  Profile() {
    char tmpl[] = "/tmp/nc-bench-stores-XXXXXX";
    dir = mkdtemp(tmpl);
    stores = std::make_unique<Stores>(dir + "/profile.db", log);
    for (int i = 0; i < 500; ++i) keys.push_back("Area" + std::to_string(i) + "saveData");
    // A profile of realistic size: every key already stored once.
    for (int i = 0; i < 500; ++i) stores->save().Set(keys[size_t(i)], std::vector<int32_t>{0, 0, 0});
    stores->Commit();
  }
  ~Profile() {
    stores.reset();
    std::filesystem::remove_all(dir);
  }
};

void Commit(benchmark::State& state) {
  int changed = int(state.range(0));
  Profile p;
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < changed; ++i) p.stores->preferences().SetInt(p.keys[size_t(i)], round);
    auto start = std::chrono::steady_clock::now();
    p.stores->Commit();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["commits"] = double(p.stores->commits());
}
BENCHMARK(Commit)->Arg(0)->Arg(1)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The club's usual frame that writes: the balance, and now and then a carried stack with it.
void PlayFrame(benchmark::State& state) {
  Profile p;
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    p.stores->preferences().SetInt("Money", round);
    if (round % 2 == 0) p.stores->save().Set(p.keys[0], std::vector<int32_t>{round, 1, 2});
    auto start = std::chrono::steady_clock::now();
    p.stores->Commit();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(PlayFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Frame(benchmark::State& state) {
  int changed = int(state.range(0));
  Profile p;
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < changed; ++i) p.stores->save().Set(p.keys[size_t(i)], std::vector<int32_t>{round, i, 3});
    p.stores->Commit();
  }
}
BENCHMARK(Frame)->Arg(0)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void ReadSaved(benchmark::State& state) {
  Profile p;
  std::vector<int32_t> levels;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.stores->save().Get(p.keys[i++ % p.keys.size()], levels));
  }
}
BENCHMARK(ReadSaved);
}  // namespace

BENCHMARK_MAIN();
