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

namespace {

int LayerNumber(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string()) return ContentLoader::LayerOf(v.get<std::string>());
  return -1;
}

// "layerCollision": {"ignore": [["Player", "Bot"], ...]}
bool ApplyLayerCollision(Context& ctx) {
  auto s = nlohmann::json::parse(ContentLoader::Settings("layerCollision"), nullptr, false);
  if (s.is_discarded() || s.is_null()) return true;
  bool ok = true;
  for (auto& pair : s.value("ignore", nlohmann::json::array())) {
    int a = pair.is_array() && pair.size() == 2 ? LayerNumber(pair[0]) : -1;
    int b = pair.is_array() && pair.size() == 2 ? LayerNumber(pair[1]) : -1;
    if (a < 0 || b < 0 || !ctx.physics().settings.IgnoreLayerCollision(a, b)) {
      std::fprintf(stderr, "settings.json: /layerCollision/ignore: %s is not a pair of known layers\n", pair.dump().c_str());
      ok = false;
    }
  }
  return ok;
}

// "navigation": the crowd's settings (avoidance quality, crowd steps per second, capacity).
bool ApplyNavigationSettings(Context& ctx) {
  auto s = nlohmann::json::parse(ContentLoader::Settings("navigation"), nullptr, false);
  if (s.is_discarded() || s.is_null()) return true;
  fields::Decoder decoder;
  NavCrowdSettings settings = ctx.navigation().crowdSettings;
  bool ok = decoder.Decode(*TypeOf<NavCrowdSettings>(), &settings, s);
  for (auto& e : decoder.errors) std::fprintf(stderr, "settings.json: /navigation%s: %s\n", e.path.c_str(), e.message.c_str());
  if (ok) ctx.navigation().crowdSettings = settings;
  return ok;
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
  if (!ApplyLayerCollision(ctx) || !ApplyNavigationSettings(ctx)) return false;
  // The club's floor is baked at load, as an engine ships a baked mesh; the game's own
  // rebuilds (after each new building) come on top of it.
  for (GameObject* root : ctx.scene().roots())
    if (root->GetComponentInChildren<NavMeshSurface>()) {
      ctx.navigation().UpdateNav();
      break;
    }
  return true;
}
