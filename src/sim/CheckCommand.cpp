/*
 * Checks a content folder in three passes that share one ContentReport: the loader's check of the
 * scene, then the engine settings, then the stage table with the templates it names. Problems
 * gather in the report and are printed together at the end. The exit code follows a flag that any
 * failing pass turns off and no later pass turns back on.
 */
#include <cstdio>
#include <filesystem>

#include "levels/RuntimeLevelCreator.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/content/Resources.h"
#include "platform/core/Context.h"
#include "platform/core/Scene.h"
#include "sim/ContentCommands.h"
#include "sim/SettingsReader.h"

namespace {
// Compares the path text exactly, so callers must spell a file the way the report does.
bool Mentions(const ContentReport& report, const std::string& file) {
  for (const ContentReport::Problem& p : report.problems())
    if (p.file == file) return true;
  return false;
}

// The stage table the level creator reads at start, and the stage templates it names.
void CheckStages(const std::string& dir, ContentReport& report) {
  namespace fs = std::filesystem;
  std::string file = (fs::path(dir) / "StagesInfo.json").generic_string();
  std::error_code ec;
  if (!fs::exists(file, ec) || Mentions(report, file)) return;  // optional; a parse error is already listed
  std::string text, error;
  if (!Resources::LoadText(dir, "StagesInfo", text, error)) {
    report.Error(file, "", error);
    return;
  }
  StageDictionary table;
  if (!RuntimeLevelCreator::ParseStageTable(text, table, error)) {
    report.Error(file, "", error);
    return;
  }
  // A missing template does not end the loop, so one run lists every bad stage. A stage named Bar
  // needs templates/Stages/Bar.json.
  for (const auto& [id, name] : table)
    if (!fs::exists(fs::path(dir) / "templates" / "Stages" / (name + ".json"), ec))
      report.Error(file, "", "stage \"" + id + "\" names \"" + name + "\", but there is no template Stages/" + name);
}
}  // namespace

int RunCheck(const std::string& dir) {
  ContextOptions options;
  options.logToStderr = true;
  Context ctx(options);
  ContentReport report;
  bool ok = ContentLoader::Check(dir, ctx.scene(), report);
  // What the game reads besides the scene: the engine's settings and the stage table.
  std::string settingsFile = (std::filesystem::path(dir) / "settings.json").generic_string();
  GameSettings settings;
  // ReadFolder stands left of && so that it still runs, and reports, after the scene check has
  // failed.
  if (!Mentions(report, settingsFile)) ok = SettingsReader::ReadFolder(dir, report, settings) && ok;
  // CheckStages returns nothing: its result is whether the error count grows past this mark.
  size_t before = report.errorCount();
  if (std::filesystem::is_directory(dir)) CheckStages(dir, report);
  ok = ok && report.errorCount() == before;
  for (const ContentReport::Problem& p : report.problems()) std::printf("%s\n", p.Text().c_str());
  if (ok) {
    std::printf("content OK: %zu objects, %zu templates\n", report.objects, report.templates);
    return 0;
  }
  std::printf("content has %zu error%s and %zu warning%s\n", report.errorCount(), report.errorCount() == 1 ? "" : "s",
              report.warningCount(), report.warningCount() == 1 ? "" : "s");
  return 1;
}
