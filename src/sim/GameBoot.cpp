#include "sim/GameBoot.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/content/Resources.h"
#include "platform/core/Scene.h"
#include "sim/Overrides.h"
#include "sim/SettingsReader.h"

namespace {

// settings.json's sections the engine takes (the loader has read "layers").
bool ApplySettings(Context& ctx, const std::string& dir) {
  ContentReport report;
  GameSettings settings;
  bool ok = SettingsReader::ReadFolder(dir, report, settings);
  for (const auto& p : report.problems()) std::fprintf(stderr, "%s\n", p.Text().c_str());
  if (!ok) return false;
  for (auto [a, b] : settings.ignoredLayerPairs) ctx.physics().settings.IgnoreLayerCollision(a, b);
  if (settings.hasCrowd) ctx.navigation().crowdSettings = settings.crowd;
  return true;
}

}  // namespace

bool BootGame(Context& ctx, const std::string& dir, const std::vector<std::string>& overrides) {
  Resources::SetRoot(dir);
  ContentReport report;
  Overrides changes(overrides);
  bool ok = changes.empty() ? ContentLoader::Load(dir, ctx.scene(), report)
                            : ContentLoader::Load(dir, ctx.scene(), report, [&](ContentEditor& e) { changes.Apply(e); });
  bool onlyOverrides = !ok;
  for (const auto& p : report.problems()) {
    std::fprintf(stderr, "%s\n", p.Text().c_str());
    if (p.severity == ContentReport::Severity::Error && p.file != Overrides::kSource) onlyOverrides = false;
  }
  if (onlyOverrides) return false;  // the --set line said it all: the files are fine
  if (!ok) {
    std::fprintf(stderr, "%s: the game does not start on invalid content (see ./club check %s)\n", dir.c_str(), dir.c_str());
    return false;
  }
  if (!ApplySettings(ctx, dir)) {
    std::fprintf(stderr, "%s: the game does not start on invalid settings (see ./club check %s)\n", dir.c_str(), dir.c_str());
    return false;
  }
  // The club's floor is baked at load, as an engine ships a baked mesh; the game's own
  // rebuilds (after each new building) come on top of it.
  for (GameObject* root : ctx.scene().roots())
    if (root->GetComponentInChildren<NavMeshSurface>()) {
      ctx.navigation().UpdateNav();
      break;
    }
  return true;
}
