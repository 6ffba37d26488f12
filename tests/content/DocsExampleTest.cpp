// The content guide's example club is a real fixture: the files shown in the guide are the
// fixture's files, and check accepts them. A renamed class or field breaks this test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/Scene.h"

namespace {
std::string Read(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The ```json blocks of the guide after `heading`, in order.
std::vector<std::string> JsonBlocksAfter(const std::string& text, const std::string& heading) {
  std::vector<std::string> blocks;
  size_t at = text.find(heading);
  while (at != std::string::npos) {
    size_t open = text.find("```json\n", at);
    if (open == std::string::npos) break;
    open += 8;
    size_t close = text.find("\n```", open);
    if (close == std::string::npos) break;
    blocks.push_back(text.substr(open, close - open));
    at = close + 4;
  }
  return blocks;
}
}  // namespace

TEST(ContentGuide, TheSmallClubShownIsTheCheckedFixture) {
  const std::string root = NC_SOURCE_DIR;
  const std::string dir = root + "/tests/content/fixtures/small-club/";
  std::vector<std::string> shown = JsonBlocksAfter(Read(root + "/docs/content.md"), "## A small club");
  const std::vector<std::string> files = {"settings.json", "templates/Table.json", "assets/GameData.json", "scene.json"};
  ASSERT_EQ(shown.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::string file = Read(dir + files[i]);
    while (!file.empty() && file.back() == '\n') file.pop_back();
    EXPECT_EQ(shown[i], file) << files[i] << " in docs/content.md differs from the fixture";
  }
  Context ctx;
  ContentReport report;
  EXPECT_TRUE(ContentLoader::Check(dir, ctx.scene(), report));
  EXPECT_EQ(report.errorCount(), 0u);
  EXPECT_EQ(report.warningCount(), 0u);
}
