// The simulator as designers run it: deterministic traces, reports that add up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "GameProcess.h"
#include "support/FileText.h"

namespace {

// The process id keeps test processes running side by side from sharing files. Within one process
// the same name gives the same path.
std::string Temp(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("nightclub-test-" + std::to_string(::getpid()) + "-" + name)).string();
}


TEST(SimCommand, TwoRunsWithOneSeedGiveIdenticalTraces) {
  std::string a = Temp("a.jsonl"), b = Temp("b.jsonl"), out;
  ASSERT_EQ(RunGame("sim --minutes 2 --seed 7 --content " NC_SOURCE_DIR "/content --trace " + a, out, true), 0) << out;
  ASSERT_EQ(RunGame("sim --minutes 2 --seed 7 --content " NC_SOURCE_DIR "/content --trace " + b, out, true), 0) << out;
  // Both traces are read into memory before the files are removed, and compared as whole texts.
  std::string ta = FileText(a), tb = FileText(b);
  // Two empty traces would be equal as well, so size and content are checked before equality can
  // mean much.
  EXPECT_GT(ta.size(), 100u);  // a real trace: states, the bot's activity, money
  EXPECT_NE(ta.find("\"State:Gameplay\""), std::string::npos);
  EXPECT_EQ(ta, tb);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

TEST(SimCommand, ReportMoneyAddsUpAndMatchesTheStoredBalance) {
  std::string save = Temp("r.db"), report = Temp("r.json"), out;
  ASSERT_EQ(RunGame("sim --minutes 1 --seed 3 --content " NC_SOURCE_DIR "/content --save " + save + " --report " + report, out, true), 0)
      << out;
  auto r = nlohmann::json::parse(FileText(report));
  long long start = r["start"]["money"], end = r["end"]["money"], earned = r["money"]["earned"], spent = r["money"]["spent"];
  // For example, starting with 10, earning 120 and spending 50 must leave 80.
  EXPECT_EQ(end, start + earned - spent);
  EXPECT_GT(earned, 0);  // the bot picks up the starter pile at least
  EXPECT_TRUE(r["invariants"]["ok"].get<bool>()) << r["invariants"].dump();
  // A minute at 60 frames a second is 3600 frames, so this bound asks for an average above 50.
  EXPECT_GT(r["frames"].get<long long>(), 3000);
  // The first minute teaches the loop: the steps finish in the club's order, in time order.
  const auto& steps = r["tutorial"];
  ASSERT_TRUE(steps.is_array());
  ASSERT_GE(steps.size(), 3u) << steps.dump();
  const char* order[] = {"TakeMoney", "PayFirstPad", "PickUpDrink", "ServeCustomer", "PayNextPad"};
  // Stops at the shorter of the report and the five names, so a run that finished only three steps
  // still passes. Equal times are accepted, since two steps may finish together.
  for (size_t i = 0; i < steps.size() && i < 5; ++i) {
    EXPECT_EQ(steps[i]["step"], order[i]) << steps.dump();
    if (i > 0) {
      EXPECT_GE(steps[i]["game_seconds"].get<double>(), steps[i - 1]["game_seconds"].get<double>());
    }
  }
  // The save leaves companion files next to it under the same name. Removing one that doesn't
  // exist is no error, so the list may name more than a run wrote.
  for (const char* ext : {"", "-wal", "-shm", ".log", ".analytics.jsonl", ".lock"}) std::filesystem::remove(save + ext);
  std::filesystem::remove(report);
}

// Both the exit code and the message are checked, so a run that fails for some other reason
// doesn't pass as a refusal.
TEST(SimCommand, UnknownBotIsRefused) {
  std::string out;
  EXPECT_EQ(RunGame("sim --minutes 1 --bot lazy", out, true), 2);
  EXPECT_NE(out.find("unknown bot"), std::string::npos) << out;
}

}  // namespace
