/*
 * Tests the content commands at two levels. The check command runs as a separate game process
 * through RunGame, which fills a string with its output, while RunSchema is called in this process
 * with stdout captured. The split matters because the Ct classes are linked into the test binary
 * only: the schema test can look them up, whereas check reports them as unknown.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "GameProcess.h"
#include "TestClasses.h"
#include "sim/ContentCommands.h"
#include "support/TextSearch.h"


TEST(ContentCommands, CheckPrintsEveryProblemAndASummary) {
  std::string out;
  EXPECT_EQ(RunGame("check " NC_SOURCE_DIR "/content", out), 0);
  // The project's own club: it must stay valid as it grows, so only the summary's form is fixed.
  EXPECT_NE(TextSearch::First(out, "content OK: [1-9][0-9]* objects, [0-9]+ templates"), "") << out;

  // The game binary has none of the test classes, so the broken fixture fails even harder.
  std::string dir = NC_SOURCE_DIR "/tests/content/fixtures/broken";
  EXPECT_EQ(RunGame("check " + dir, out), 1);
  EXPECT_NE(out.find(dir + "/scene.json: /objects/0/components/CtBar: unknown component class \"CtBar\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find(dir + "/assets/bad.json: invalid JSON"), std::string::npos) << out;
  // The leading newline ties the summary to the start of a line, so the same words inside a
  // problem's text would not match.
  EXPECT_NE(out.find("\ncontent has "), std::string::npos) << out;
  EXPECT_EQ(out.find("content OK"), std::string::npos) << out;

  EXPECT_EQ(RunGame("check " NC_SOURCE_DIR "/tests/content/fixtures/no-such", out), 1);
  EXPECT_NE(out.find("no such content folder"), std::string::npos) << out;
}

TEST(ContentCommands, SchemaListsClassesWithTypesDefaultsAndSavedFlags) {
  // CtSaved registers itself on this first call, so without it the lookup below could find nothing
  // when this test runs alone.
  CtSaved::StaticClass();
  testing::internal::CaptureStdout();
  RunSchema(true);
  auto schema = nlohmann::json::parse(testing::internal::GetCapturedStdout());
  auto find = [&](const std::string& cls) {
    for (auto& c : schema)
      if (c["class"] == cls) return c;
    return nlohmann::json();
  };
  auto field = [](const nlohmann::json& cls, const std::string& name) {
    for (auto& f : cls["fields"])
      if (f["name"] == name) return f;
    return nlohmann::json();
  };
  auto bar = find("CtBar");
  // Stops the test here, because field() indexes a const json and would throw on the null that
  // find() returns for an unknown class.
  ASSERT_FALSE(bar.is_null());
  EXPECT_EQ(field(bar, "drink")["type"], "CtKind");
  EXPECT_EQ(field(bar, "drink")["default"], "Beer");  // enumerations by name
  EXPECT_EQ(field(bar, "speed")["default"], 1.0);
  EXPECT_EQ(field(bar, "counter")["type"], "ref<CtCounter>");
  EXPECT_EQ(field(bar, "prices")["type"], "list<CtItem>");
  EXPECT_EQ(field(bar, "golds")["type"], "map<CtKind,int>");
  EXPECT_EQ(field(bar, "speed")["saved"], false);
  auto saved = find("CtSaved");
  EXPECT_EQ(saved["saved"], true);
  EXPECT_EQ(field(saved, "coins")["saved"], true);
  EXPECT_EQ(find("CtEarly")["priority"], -600);
  EXPECT_FALSE(find("Transform").is_null());

  testing::internal::CaptureStdout();
  RunSchema(false);
  std::string md = testing::internal::GetCapturedStdout();
  EXPECT_NE(md.find("## CtBar\n"), std::string::npos);
  // The default is printed as JSON, so the enumeration name keeps its quotes inside the backticks.
  EXPECT_NE(md.find("| drink | CtKind | `\"Beer\"` | no |"), std::string::npos) << md;
  EXPECT_NE(md.find("| coins | int | `0` | yes |"), std::string::npos) << md;
}
