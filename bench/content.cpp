// Loading a content folder of about 2,000 objects: templates with in-template references,
// instances with overrides, plain objects with path references, a data asset.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The one class is used in two roles: as a component on the Tray objects, and as the class of the
// data asset that MakeContent writes to assets/Tuning.json.
class BnTray : public Component {
  NC_CLASS(BnTray)
 public:
  int32_t capacity = 4;
  std::vector<float> weights;
};

// Carries one reference of each sort used by the generated content: a component on another object
// (tray), an object itself (seat) and a data asset (data).
class BnTable : public Component {
  NC_CLASS(BnTable)
 public:
  float speed = 1;
  Ref<BnTray> tray;
  Ref<GameObject> seat;
  Ref<BnTray> data;
};
}  // namespace

// These strings are the keys MakeContent writes under components, fields and overrides, so a
// renamed field has to change in both places.
NC_REGISTER(BnTray, Component) {
  b.Field("capacity", &BnTray::capacity);
  b.Field("weights", &BnTray::weights);
}
NC_REGISTER(BnTable, Component) {
  b.Field("speed", &BnTable::speed);
  b.Field("tray", &BnTable::tray);
  b.Field("seat", &BnTable::seat);
  b.Field("data", &BnTable::data);
}

namespace {
// 40 areas of 1 + 10 counters (2 objects each) + 10 tables (3 objects each): 2,040 objects.
fs::path MakeContent() {
  // The process id keeps two runs at the same time out of each other's folder. Both benchmarks of
  // one process share this path, so each call starts by clearing it.
  fs::path dir = fs::temp_directory_path() / ("nc-bench-content-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "templates");
  fs::create_directories(dir / "assets");
  // json::array makes the child list an array explicitly; with plain braces the JSON library picks
  // array or object from the shape of the values.
  json table = {{"components", {{"BnTable", {{"speed", 2}, {"tray", "./Tray"}, {"seat", "./Seat"}, {"data", "asset:Tuning"}}}}},
                {"children", json::array({{{"name", "Seat"}}, {{"name", "Tray"}, {"components", {{"BnTray", {{"capacity", 3}}}}}}})}};
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before anything loads it.
  std::ofstream(dir / "templates" / "Table.json") << table.dump(1);
  std::ofstream(dir / "assets" / "Tuning.json") << json{{"class", "BnTray"}, {"fields", {{"weights", {1, 2, 3}}}}}.dump();
  json objects = json::array();
  for (int a = 0; a < 40; ++a) {
    std::string area = "Area" + std::to_string(a);
    json children = json::array();
    for (int c = 0; c < 10; ++c) {
      std::string counter = "Counter" + std::to_string(c);
      // References here are paths from a root object: for a = 3 and c = 2 the tray is
      // "Area3/Counter2/Tray", where the template says "./Tray". The seat points at the enclosing
      // area.
      children.push_back({{"name", counter},
                          {"transform", {{"position", {c, 0, a}}, {"rotation", {0, 90, 0}}}},
                          {"components", {{"BnTable", {{"speed", 1.5}, {"tray", area + "/" + counter + "/Tray"}, {"seat", area}}}}},
                          {"children", json::array({{{"name", "Tray"}, {"components", {{"BnTray", {{"capacity", c}}}}}}})}});
      // Only the tray's capacity is overridden, with 1 + c in place of the template's 3, so c = 9
      // gives 10.
      children.push_back({{"template", "Table"},
                          {"name", "Table" + std::to_string(c)},
                          {"transform", {{"position", {c, 0, a + 0.5}}}},
                          {"overrides", {{"Tray", {{"components", {{"BnTray", {{"capacity", 1 + c}}}}}}}}}});
    }
    objects.push_back({{"name", area}, {"children", children}});
  }
  std::ofstream(dir / "scene.json") << json{{"objects", objects}}.dump(1);
  std::ofstream(dir / "settings.json") << R"({"layers": {"Default": 0}})";
  return dir;
}

// Each iteration loads into a new Context, so no load meets objects of the one before. Creating
// the context and unloading are inside the measured time.
void BM_LoadContent(benchmark::State& state) {
  fs::path dir = MakeContent();
  size_t objects = 0;
  for (auto _ : state) {
    ContextOptions options;
    options.logToStderr = false;
    Context ctx(options);
    ContentReport report;
    if (!ContentLoader::Load(dir.string(), ctx.scene(), report)) {
      state.SkipWithError(report.problems().empty() ? "load failed" : report.problems()[0].Text().c_str());
      // Leaves the loop without returning, so that the temporary folder is still removed below.
      break;
    }
    objects = report.objects;
    ContentLoader::Unload(ctx.scene());
  }
  state.counters["objects"] = double(objects);
  // The count is per iteration, and this flag multiplies it by the iterations before dividing by
  // time: 2,040 objects in 10 ms read as 204,000 a second.
  state.counters["objects/s"] = benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

// One Context serves all iterations here, so its construction stays out of the measured time,
// unlike in BM_LoadContent.
void BM_CheckContent(benchmark::State& state) {
  fs::path dir = MakeContent();
  ContextOptions options;
  options.logToStderr = false;
  Context ctx(options);
  for (auto _ : state) {
    ContentReport report;
    benchmark::DoNotOptimize(ContentLoader::Check(dir.string(), ctx.scene(), report));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CheckContent)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
