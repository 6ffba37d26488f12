// Recorded play replays headless to the live game's trace; a recording is only played on
// the content it was made on. The window runs under a virtual X server with software GL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameProcess.h"
#include "sim/Replay.h"
#include "support/FileText.h"

namespace fs = std::filesystem;

namespace {

// Plays the windowed game under a virtual display and keeps the recording, profile, traces and log
// of each test in a folder of its own.
class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing tool gives this one
    // message and not a row of failed plays.
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is missing: ./club test installs it (package xvfb)";
    _dir = fs::temp_directory_path() / ("nc_replay_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }

  int Play(const std::string& args) {
    std::string supp = std::string(NC_SOURCE_DIR) + "/tests/frontend/lsan.supp";
    // `-a` picks a free display number, so two plays at once do not clash. LP_NUM_THREADS=0 makes
    // Mesa's software renderer draw without worker threads, and the shader cache and GL thread are
    // off as well. The arguments go in unquoted, so paths inside them must hold no spaces.
    std::string cmd = "cd '" NC_SOURCE_DIR "' && LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true mesa_glthread=false LSAN_OPTIONS=suppressions='" +
                      supp + "' xvfb-run -a -s '-screen 0 720x1280x24' '" NC_BINARY "' play " + args + " > '" +
                      (_dir / "play.log").string() + "' 2>&1";
    // `system` returns a wait status and not the plain exit code; callers may only compare it with
    // 0. The game's output goes to play.log and is shown when the play fails.
    int rc = std::system(cmd.c_str());
    if (rc != 0) std::fprintf(stderr, "%s\n", FileText(_dir / "play.log").c_str());
    return rc;
  }
  std::string P(const char* name) const { return (_dir / name).string(); }
  fs::path _dir;
};

TEST_F(Replay, RecordedPlayReplaysToTheLiveTrace) {
  // The bot taps to start and plays; a finger takes the stick for a while (frames 200-260
  // of 300 drawn, two game frames each); the profile starts empty.
  ASSERT_EQ(Play("--bot greedy --speed 2 --frames 300 --drag 360,900,360,760,200,260 --save " + P("p.db") + " --record " +
                 P("r.rec") + " --trace " + P("live.jsonl")),
            0);
  // The checks on these texts come before the replay because equal traces prove little if the
  // finger, the gameplay state or the bot never showed up in them.
  std::string rec = FileText(_dir / "r.rec"), live = FileText(_dir / "live.jsonl");
  EXPECT_NE(rec.find("[\"stick\","), std::string::npos) << "the stick brought to the finger is part of the input";
  EXPECT_NE(rec.find("[\"pointer\",1,"), std::string::npos);
  EXPECT_NE(live.find("\"State:Gameplay\""), std::string::npos);
  EXPECT_NE(live.find("\"Bot:"), std::string::npos);

  std::string out;
  ASSERT_EQ(RunGame("sim --replay " + P("r.rec") + " --trace " + P("replay.jsonl"), out, true), 0) << out;
  // 300 drawn frames at speed 2 are 600 game frames.
  EXPECT_NE(out.find("replayed 600 frames"), std::string::npos) << out;
  // The traces are compared byte for byte, so a single differing event or number anywhere in the
  // run fails.
  EXPECT_EQ(FileText(_dir / "replay.jsonl"), live);

  // Changed content: one byte more in a data asset.
  fs::copy(NC_SOURCE_DIR "/content", _dir / "content", fs::copy_options::recursive);
  // A space after the JSON leaves every value as it was; the recording must be refused all the
  // same, since the bytes of the file count and not their meaning.
  std::ofstream(_dir / "content/assets/GameData.json", std::ios::app) << " ";
  EXPECT_EQ(RunGame("sim --replay " + P("r.rec") + " --content " + P("content"), out, true), 1);
  EXPECT_NE(out.find("replay it with the content it was recorded on"), std::string::npos) << out;
  EXPECT_EQ(RunGame("sim --replay " + P("r.rec") + " --set 'asset:GameData.poleDanceMoney=9'", out, true), 1)
      << "an override changes the content too";

  // The line is valid JSON, so it is the check for a recording that must turn it down and not the
  // JSON parser.
  std::ofstream(_dir / "bad.rec") << "{\"dt\":0.016}\n";
  EXPECT_EQ(RunGame("sim --replay " + P("bad.rec"), out, true), 1);
  EXPECT_NE(out.find("is not a recording"), std::string::npos) << out;
}

TEST(ReplayFormat, ContentHashFollowsEveryFileAndOverride) {
  fs::path dir = fs::temp_directory_path() / ("nc_hash_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "assets");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // on disk before the hash reads them.
  std::ofstream(dir / "scene.json") << "{}";
  std::ofstream(dir / "assets/a.json") << "ab";
  std::string base = ContentHash(dir.string());
  // Hashing the same folder twice must agree, or no recording would ever match its content.
  EXPECT_EQ(ContentHash(dir.string()), base);
  EXPECT_NE(ContentHash(dir.string(), {"asset:A.x=1"}), base);
  fs::rename(dir / "assets/a.json", dir / "assets/b.json");
  EXPECT_NE(ContentHash(dir.string()), base) << "a renamed file is other content";
  // The old name comes back first, so that the next check differs from the base in the file's
  // bytes alone.
  fs::rename(dir / "assets/b.json", dir / "assets/a.json");
  // `ac` is as long as `ab`: a hash of names and sizes would miss this change.
  std::ofstream(dir / "assets/a.json") << "ac";
  EXPECT_NE(ContentHash(dir.string()), base);
  fs::remove_all(dir);
}

TEST(ReplayFormat, ProfileSnapshotsSurviveTheTextEncoding) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // Lengths 0 to 3 cover each padding case: one byte encodes with two `=`, two bytes with one,
  // three with none. The string that starts with a zero byte needs its length given, or it would
  // end there.
  for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x10", 3), all}) {
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(bytes), back)) << bytes.size();
    EXPECT_EQ(back, bytes);
  }
  std::string out;
  // In order: a length that is no multiple of four, three padding signs, a character outside the
  // alphabet, and padding before any data.
  for (const char* bad : {"abc", "a===", "ab!d", "=abc"}) EXPECT_FALSE(Base64Decode(bad, out)) << bad;
}

}  // namespace
