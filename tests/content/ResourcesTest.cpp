/*
 * Builds a temporary content folder with files and links inside and beside it, then checks which
 * names lead to a text. The first test passes the folder to Resources::LoadText directly, the
 * second relies on the root set by a successful ContentLoader::Load, and the third looks at how a
 * content check treats files that are links. SetUp rebuilds the tree for each test, so a test may
 * add or remove files freely.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/content/Resources.h"

namespace fs = std::filesystem;

namespace {
// The parent folders are made first because ofstream does not create them. The temporary stream
// closes at the end of its statement, so the text is on disk before anything reads it.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// content/ with resources, and a secret beside it that no name may reach.
class ResourceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    base = fs::temp_directory_path() / ("nc-resources-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same id may have left; a missing folder is no error
    // here.
    fs::remove_all(base);
    content = base / "content";
    Write(content / "StagesInfo.json", "{\"stageInfos\": []}");
    Write(content / "Stages" / "Stage1.json", "{\"name\": \"Stage1\"}");
    Write(content / "notes.txt", "plain");
    Write(base / "secret.json", "\"secret\"");
    // The name begins with "content" on purpose: comparing paths as plain strings would take
    // base/content2 for something inside base/content.
    Write(base / "content2" / "x.json", "\"beside\"");
    fs::create_symlink(base / "secret.json", content / "linkout.json");
    // Through this link "up/secret" reaches the parent folder without any ".." in the name, so it
    // shows only once links are resolved.
    fs::create_symlink(base, content / "up");
    fs::create_symlink(content / "Stages" / "Stage1.json", content / "alias.json");
    // A symlink may be made without its target, which gives a name that is listed but cannot be
    // opened.
    fs::create_symlink(content / "nowhere.json", content / "dangling.json");
  }
  void TearDown() override { fs::remove_all(base); }
  fs::path base, content;
};
}  // namespace

TEST_F(ResourceFolder, NamesResolveInsideTheContentFolderOnly) {
  struct Case {
    std::string name;
    bool ok;
    std::string textOrError;
  };
  const Case cases[] = {
      {"StagesInfo", true, "{\"stageInfos\": []}"},  // ".json" is implied
      {"Stages/Stage1", true, "{\"name\": \"Stage1\"}"},
      {"notes.txt", true, "plain"},                  // an exact file name works too
      {"alias", true, "{\"name\": \"Stage1\"}"},     // a link that stays inside is fine
      {"../secret", false, "leaves the content folder"},
      {"Stages/../../secret", false, "leaves the content folder"},
      {"../content2/x", false, "leaves the content folder"},
      {"/etc/passwd", false, "is absolute"},
      {(base / "secret.json").string(), false, "is absolute"},
      {"linkout", false, "leads out of the content folder"},
      {"up/secret", false, "leads out of the content folder"},
      {"up/content2/x", false, "leads out of the content folder"},
      {"missing", false, "no resource \"missing\""},
      {"dangling", false, "no resource \"dangling\""},
      {"Stages", false, "no resource \"Stages\""},   // a folder is not a resource
      {"", false, "empty resource name"},
  };
  // A good name must return the exact text, while for a refused one part of the message is enough.
  // Both strings are new in each round, so nothing carries over from the case before.
  for (const Case& c : cases) {
    std::string text, error;
    bool ok = Resources::LoadText(content.string(), c.name, text, error);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
    if (c.ok) EXPECT_EQ(text, c.textOrError) << c.name;
    else EXPECT_NE(error.find(c.textOrError), std::string::npos) << c.name << ": " << error;
  }
}

TEST_F(ResourceFolder, TheLoadedContentFolderIsTheRootOfNamedResources) {
  Context ctx;
  ctx.log().StartCapture();
  // SetUp writes no scene.json, and a content folder without one does not load.
  Write(content / "scene.json", "{\"objects\": [{\"name\": \"Club\"}]}");
  fs::remove(content / "linkout.json");  // checked as content: see the next test
  fs::remove(content / "dangling.json");
  ContentReport report;
  ASSERT_TRUE(ContentLoader::Load(content.string(), ctx.scene(), report));
  std::string text, error;
  // This form takes no folder: the name is resolved against the content loaded just above.
  EXPECT_TRUE(Resources::LoadText("Stages/Stage1", text, error)) << error;
  EXPECT_EQ(text, "{\"name\": \"Stage1\"}");
  EXPECT_TRUE(Resources::Exists("StagesInfo"));
  EXPECT_FALSE(Resources::Exists("../secret"));
  EXPECT_FALSE(Resources::LoadText("linkout", text, error));
}

TEST_F(ResourceFolder, ContentFilesThatLeadOutAreReportedNotRead) {
  Context ctx;
  ctx.log().StartCapture();
  Write(content / "scene.json", "{\"objects\": []}");
  fs::create_directories(content / "templates");
  fs::create_symlink(base / "secret.json", content / "templates" / "Sneaky.json");
  ContentReport report;
  EXPECT_FALSE(ContentLoader::Check(content.string(), ctx.scene(), report));
  EXPECT_TRUE(report.Contains("templates/Sneaky.json: resource \"templates/Sneaky.json\" leads out of the content folder"));
  EXPECT_TRUE(report.Contains("linkout.json: resource \"linkout.json\" leads out of the content folder"));
  EXPECT_TRUE(report.Contains("dangling.json: no resource \"dangling.json\""));
  // One error each for Sneaky, linkout and dangling; alias.json, which stays inside, and the
  // folder link "up" add none.
  EXPECT_EQ(report.errorCount(), 3u);
  EXPECT_FALSE(report.Contains("secret\""));  // its text never got as far as the parser
}
