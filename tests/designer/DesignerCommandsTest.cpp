// The designer's commands on the project's own club, as a shell runs them: overrides
// refused in one line, shards that merge into the one-machine summary, a ranked sweep and
// its pacing report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "GameProcess.h"
#include "support/WithoutWallClock.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The leading space lets this be joined straight onto a command's last argument, so `--minutes 1`
// and the option stay two words.
const std::string kContent = " --content " NC_SOURCE_DIR "/content";

// Gives every test a folder of its own, named from the process id and the test's name, so tests
// running side by side never write over each other's reports.
class DesignerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() /
           ("nc_designer_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would bring old reports with it, so it
    // goes before the new one is made.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  std::string Path(const std::string& name) const { return (_dir / name).string(); }
  // Parsing runs with exceptions off: text that is no JSON gives a discarded value here, and the
  // caller's lookups are the first to trip over it.
  json Read(const std::string& name) const {
    std::ifstream f(Path(name));
    return json::parse(f, nullptr, false);
  }
  fs::path _dir;
};

TEST_F(DesignerCommands, BadOverrideIsOneClearLineAndExitOne) {
  struct Case {
    const char* set;
    const char* line;
  } cases[] = {
      {"No/Such/Object:Nothing.field=1", "--set: No/Such/Object:Nothing.field: no object \"No/Such/Object\"\n"},
      {"ClubFloor/Pads/PadTable4:BuildableAreaSave.requestedItems[0].needed=lots",
       "--set: ClubFloor/Pads/PadTable4:BuildableAreaSave.requestedItems[0].needed: expected an integer, found a string\n"},
  };
  // The first case names an object that does not exist, the second a real field with a value of
  // the wrong type.
  for (const Case& c : cases) {
    std::string out;
    // The single quotes keep the shell from reading the brackets of the override as a pattern.
    EXPECT_EQ(RunGame("sim --minutes 1" + kContent + " --set '" + c.set + "'", out, true), 1) << c.set;
    // The whole output is compared, so a second message or a progress line before the error fails
    // the test too.
    EXPECT_EQ(out, c.line);
    // A batch checks its variants before it starts any run, and says so just as plainly.
    EXPECT_EQ(RunGame("sweep --minutes 1 --runs 2" + kContent + " --vary '" + std::string(c.set) + "'", out, true), 1) << c.set;
    EXPECT_EQ(out, c.line);
  }
}

TEST_F(DesignerCommands, ShardsMergeIntoTheOneMachineSummary) {
  // The full batch and both shards start from this one string: the merge can only match if all
  // three commands describe the same batch.
  const std::string batch = "sim --minutes 0.5 --runs 3" + kContent + " --set 'asset:GameData.collectableGolds[Beer]=5'";
  std::string out;
  ASSERT_EQ(RunGame(batch + " --report " + Path("all.json"), out, true), 0) << out;
  for (int k = 1; k <= 2; ++k)
    ASSERT_EQ(RunGame(batch + " --shard " + std::to_string(k) + "/2 --report " + Path("part" + std::to_string(k) + ".json"), out, true), 0)
        << out;
  // The parts are handed over in reverse, so the result must not depend on the order of the
  // arguments.
  ASSERT_EQ(RunGame("report merge " + Path("part2.json") + " " + Path("part1.json") + " --out " + Path("merged.json"), out, true), 0) << out;
  json all = Read("all.json"), merged = Read("merged.json");
  ASSERT_EQ(all["variants"].size(), 1u);
  ASSERT_EQ(all["variants"][0]["runs"].size(), 3u);
  // Three runs over two shards: the first holds two, the second one.
  EXPECT_EQ(Read("part1.json")["variants"][0]["runs"].size(), 2u);
  EXPECT_EQ(Read("part2.json")["variants"][0]["runs"].size(), 1u);
  for (const json& r : all["variants"][0]["runs"]) {
    EXPECT_EQ(r["overrides"], json::array({"asset:GameData.collectableGolds[Beer]=5"})) << "each run's report records its overrides";
    EXPECT_GT(r["money"]["earned"].get<int>(), 0);
  }
  // The runs took different real times in different processes, so those values are taken out of
  // both sides before comparing.
  EXPECT_EQ(WithoutWallClock(merged), WithoutWallClock(all));

  // With only shard 1 of 2 given, the merge must fail and name the absent shard, not write a
  // summary of two runs.
  EXPECT_EQ(RunGame("report merge " + Path("part1.json") + " --out " + Path("x.json"), out, true), 1);
  EXPECT_NE(out.find("shard 2/2 is missing"), std::string::npos) << out;
}

// Two values for one field make two variants of two runs each, and the saved summary is then the
// input of the report command.
TEST_F(DesignerCommands, SweepRanksVariantsAndReportsTheirPacing) {
  std::string out;
  ASSERT_EQ(RunGame("sweep --minutes 1 --runs 2" + kContent +
                        " --vary 'asset:GameData.collectableGolds[Beer]=1,9' --goal earned-per-minute --report " + Path("s.json"),
                    out, true),
            0)
      << out;
  // The line break at the end pins the full variant name: `=9` with more digits after it would not
  // match.
  EXPECT_NE(out.find("#1 of 2: asset:GameData.collectableGolds[Beer]=9\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ranking by money earned per game minute"), std::string::npos) << out;
  json s = Read("s.json");
  // The values were given as 1,9, so a ranking that merely kept the given order would fail here.
  EXPECT_EQ(s["ranking"], json::array({"asset:GameData.collectableGolds[Beer]=9", "asset:GameData.collectableGolds[Beer]=1"}));
  for (const json& v : s["variants"]) EXPECT_EQ(v["runs"].size(), 2u);

  ASSERT_EQ(RunGame("report " + Path("s.json") + " --svg " + Path("p.svg") + " --md " + Path("p.md"), out, true), 0) << out;
  std::ifstream svg(Path("p.svg")), md(Path("p.md"));
  std::stringstream a, b;
  a << svg.rdbuf();
  b << md.rdbuf();
  // `rfind` with position 0 can only match at the start, so this asks whether the text begins with
  // the tag.
  EXPECT_EQ(a.str().rfind("<svg", 0), 0u);
  EXPECT_NE(a.str().find("Beer]=9"), std::string::npos);
  EXPECT_NE(b.str().find("| 0 | PadTable1 |"), std::string::npos) << b.str();

  // The Markdown report just written serves as a file that exists but holds no summary.
  EXPECT_EQ(RunGame("report " + Path("p.md") + " --svg " + Path("q.svg"), out, true), 1);
  EXPECT_NE(out.find("is not a batch summary"), std::string::npos) << out;
  // A goal the command does not know ends with exit code 2, while unusable input, as in the case
  // above, ends with 1.
  EXPECT_EQ(RunGame("sweep --minutes 1 --vary 'asset:GameData.poleDanceMoney=1' --goal fastest" + kContent, out, true), 2);
  EXPECT_NE(out.find("unknown goal \"fastest\""), std::string::npos) << out;
}

}  // namespace
