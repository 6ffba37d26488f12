#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Context.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "sim/SimOptions.h"

namespace {
std::string TempSave(uint64_t seed) {
  auto dir = std::filesystem::temp_directory_path();
  return (dir / ("nightclub-sim-" + std::to_string(seed) + "-" + std::to_string(::getpid()) + ".db")).string();
}
}  // namespace

int RunSim(const SimOptions& o) {
  ContextOptions co;
  co.seed = o.seed;
  co.savePath = o.save.empty() ? TempSave(o.seed) : o.save;
  co.logPath = co.savePath + ".log";
  Context ctx(co);
  const int frames = int(o.minutes * 60.0 * 60.0 + 0.5);
  for (int i = 0; i < frames && !ctx.quitRequested; ++i) ctx.RunFrame(1.f / 60.f);
  ctx.Quit();
  return 0;
}
