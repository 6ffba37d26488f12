#include "sim/SimGame.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Context.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

SimGame::SimGame(Context& ctx, const SimOptions& options, Trace& trace, SimStats& stats)
    : _ctx(ctx), _options(options), _trace(trace), _stats(stats) {}

SimGame::~SimGame() = default;

bool SimGame::StoresUsable(Context&) { return true; }

bool SimGame::Load() { return true; }

void SimGame::BeforeFrame() {}

void SimGame::AfterFrame() {}

void SimGame::Finish() {}

std::string DefaultSavePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base = xdg && *xdg ? xdg : std::filesystem::path(home ? home : ".") / ".local/share";
  std::error_code ec;
  std::filesystem::create_directories(base / "nightclub", ec);
  return (base / "nightclub" / "profile.db").string();
}
