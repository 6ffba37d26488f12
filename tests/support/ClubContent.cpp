/*
 * Gives tests the source tree's content folder in two ways. Boot loads it in place, while an
 * instance first copies it, so that Edit can change a file and Check can then judge the result
 * with the source left as it was. Problems and ProblemPaths need neither: they run the validators
 * of a component's class chain directly.
 */
#include "support/ClubContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "platform/base/Log.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Component.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/Scene.h"
#include "sim/GameBoot.h"

namespace fs = std::filesystem;

namespace {
// Goes from the component's own class up through its bases, so the most derived rules report
// first.
void EachProblem(const Component& c, const std::function<void(const std::string&, const std::string&)>& take) {
  for (const ClassInfo* k = &c.GetClass(); k; k = k->base)
    for (const auto& v : k->validators) v(c, take);
}
}  // namespace

std::string ClubContent::Dir() { return NC_SOURCE_DIR "/content"; }

ContextOptions ClubContent::Quiet() {
  ContextOptions o;
  o.logToStderr = false;
  return o;
}

bool ClubContent::Boot(Context& ctx) {
  // Capture starts before the boot so that the boot's own lines are kept, even when it fails.
  ctx.log().StartCapture();
  if (!BootGame(ctx, Dir())) return false;
  ctx.RunFrame(1 / 60.f);
  return true;
}

// The process id keeps copies apart when several test binaries or checkouts run at once:
// they share one temporary folder.
ClubContent::ClubContent(const std::string& name)
    : _dir((fs::path(testing::TempDir()) / (name + "-" + std::to_string(::getpid()))).string()) {
  // A leftover folder of the same name must go first: without an overwrite option, the copy throws
  // on files that already exist.
  fs::remove_all(_dir);
  fs::copy(Dir(), _dir, fs::copy_options::recursive);
}

ClubContent::~ClubContent() {
  std::error_code ignored;
  fs::remove_all(_dir, ignored);
}

bool ClubContent::Edit(const std::string& file, const std::function<void(nlohmann::json&)>& edit) {
  fs::path path = fs::path(_dir) / file;
  // With exceptions off, a missing or malformed file gives a discarded value instead of throwing.
  nlohmann::json j = nlohmann::json::parse(std::ifstream(path), nullptr, false);
  if (j.is_discarded()) {
    ADD_FAILURE() << "cannot read " << path;
    return false;
  }
  edit(j);
  std::ofstream(path) << j.dump(1);
  return true;
}

bool ClubContent::Check(ContentReport& report) const {
  Context ctx(Quiet());
  return ContentLoader::Check(_dir, ctx.scene(), report);
}

std::vector<std::string> ClubContent::Problems(const Component& c) {
  std::vector<std::string> out;
  EachProblem(c, [&](const std::string& path, const std::string& message) { out.push_back(path + ": " + message); });
  return out;
}

std::vector<std::string> ClubContent::ProblemPaths(const Component& c) {
  std::vector<std::string> out;
  EachProblem(c, [&](const std::string& path, const std::string&) { out.push_back(path); });
  return out;
}
