// Analytics lines, the social stand-in's outcomes, haptic pulses and the vibration switch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/services/Analytics.h"
#include "platform/core/Context.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialSdk.h"
#include "platform/base/Time.h"

namespace {
// A file that does not exist gives an empty list, which the buffering check relies on. A line that
// is not valid JSON makes parse throw and fails the test.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Removes the directory with everything in it, so declare it before the objects that write there:
// they are then destroyed first.
struct TempDir {
  std::string path;
  TempDir() {
    // An array rather than a pointer to a literal, because mkdtemp replaces the trailing X
    // characters in place.
    char tmpl[] = "/tmp/nc-services-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};
}  // namespace

TEST(Analytics, DesignEventsAreWrittenAsJsonLinesAtTheEndOfTheFrame) {
  TempDir dir;
  std::string save = dir.path + "/profile.db";
  // The context derives the analytics file name from the save path by adding this suffix.
  std::string file = save + ".analytics.jsonl";
  {
    ContextOptions options;
    options.savePath = save;
    options.logToStderr = false;
    Context ctx(options);
    ctx.analytics().Start();
    ctx.analytics().Start();  // the game starts it twice in its first frame
    EXPECT_TRUE(ctx.analytics().started());
    for (int i = 0; i < 30; ++i) ctx.RunFrame(1 / 60.f);
    // Taken before the events are sent: an event must carry the time it was sent, not the time of
    // the later frame that writes it.
    double when = ctx.time().time;
    ctx.analytics().DesignEvent("PlaytimeReached:60");
    ctx.analytics().DesignEvent("LevelReached:\"3\"\n");  // escaped, still one line
    EXPECT_TRUE(ReadLines(file).empty());  // buffered until the frame ends
    ctx.RunFrame(1 / 60.f);
    auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 2u);  // {"time":...,"event":...} and nothing else
    EXPECT_EQ(lines[0]["event"], "PlaytimeReached:60");
    // Compared exactly, so the time has to be written with enough digits to read back as the same
    // double.
    EXPECT_EQ(lines[0]["time"].get<double>(), when);
    EXPECT_EQ(lines[1]["event"], "LevelReached:\"3\"\n");
    ASSERT_EQ(ctx.analytics().sent().size(), 2u);
    EXPECT_EQ(ctx.analytics().sent()[0].text, "PlaytimeReached:60");
    EXPECT_EQ(ctx.analytics().sent()[0].time, when);
  }
  // "time" comes first, as a person reads the file.
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  // Checked on the raw text because a parsed nlohmann::json object sorts its keys and would lose
  // the written order. Calling rfind with position 0 tests for a prefix.
  EXPECT_EQ(first.rfind("{\"time\":", 0), 0u) << first;
  {
    // A later run appends.
    Analytics again(file);
    again.DesignEvent("LevelReached:4");
    // No context is running frames here, so the buffered event has to be flushed by hand.
    again.Flush();
  }
  EXPECT_EQ(ReadLines(file).size(), 3u);
}

TEST(Analytics, WithoutAFileEventsAreKeptInMemory) {
  Context ctx;  // in-memory save: no file beside it
  ctx.analytics().DesignEvent("LevelReached:1");
  ctx.RunFrame(1 / 60.f);
  EXPECT_TRUE(ctx.analytics().path().empty());
  ASSERT_EQ(ctx.analytics().sent().size(), 1u);
  EXPECT_EQ(ctx.analytics().sent()[0].text, "LevelReached:1");
}

// Events go into kept slots: past the slots made up front, and with texts longer than a
// slot's room, every event is still kept, in order and whole, and written.
TEST(Analytics, KeepsEveryEventPastItsSlots) {
  TempDir dir;
  std::string file = dir.path + "/events.jsonl";
  Analytics a(file);
  const std::string longText(200, 'x');
  for (int i = 0; i < 600; ++i) {
    // Indexes 7, 107 and so on up to 507 get the long text, which mixes it in among short events
    // on both sides.
    if (i % 100 == 7) a.DesignEvent(longText);
    else a.DesignEvent("PlaytimeReached:", int64_t(i) * 60);
  }
  a.Flush();
  // Flushing writes the events out but does not drop them from the sent list.
  auto sent = a.sent();
  ASSERT_EQ(sent.size(), 600u);
  EXPECT_EQ(sent[0].text, "PlaytimeReached:0");
  EXPECT_EQ(sent[7].text, longText);
  // The number is appended to the text: 8 * 60 = 480, and for the last event 599 * 60 = 35940.
  EXPECT_EQ(sent[8].text, "PlaytimeReached:480");
  EXPECT_EQ(sent[599].text, "PlaytimeReached:35940");
  // Sent after the flush, so it appears in memory while the file still holds 600 lines.
  a.DesignEvent("LevelReached:", -1);
  EXPECT_EQ(a.sent()[600].text, "LevelReached:-1");
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 600u);
  EXPECT_EQ(lines[307]["event"], longText);
  EXPECT_EQ(lines[599]["event"], "PlaytimeReached:35940");
}

TEST(SocialSdk, EachOutcomeCallsTheCompletionOnceAndHidesAsConfigured) {
  struct Case {
    SocialSdk::Outcome outcome;
    bool initialised;
    std::vector<bool> hideCalls;  // after Init and after the frames the screens stay up
  };
  const Case cases[] = {
      {SocialSdk::Outcome::Succeed, true, {}},
      {SocialSdk::Outcome::Fail, false, {}},
      {SocialSdk::Outcome::HideThenShow, true, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.outcome));
    SocialSdk sdk;
    sdk.settings.outcome = c.outcome;
    sdk.settings.hiddenFrames = 3;
    EXPECT_EQ(sdk.settings.applicationId, "0");
    int completions = 0;
    bool initialisedInCallback = false;
    std::vector<bool> hides;
    // The initialised state is sampled inside the completion, because game code reads it there and
    // not only after Init returns.
    sdk.Init([&] { ++completions, initialisedInCallback = sdk.IsInitialized(); }, [&](bool shown) { hides.push_back(shown); });
    // The completion has already run when Init returns, before any Pump.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(initialisedInCallback, c.initialised);
    EXPECT_EQ(sdk.IsInitialized(), c.initialised);
    if (c.outcome == SocialSdk::Outcome::HideThenShow) {
      EXPECT_EQ(hides, std::vector<bool>{false});
      // Two of the three hidden frames: the game must still be hidden, with no second call yet.
      sdk.Pump();
      sdk.Pump();
      EXPECT_TRUE(sdk.gameHidden());
      EXPECT_EQ(hides.size(), 1u);
    }
    // The first of these pumps ends the hidden time. The others show that the show call is not
    // repeated, and that the other outcomes never make one.
    for (int i = 0; i < 5; ++i) sdk.Pump();
    EXPECT_EQ(hides, c.hideCalls);
    EXPECT_FALSE(sdk.gameHidden());
    EXPECT_EQ(completions, 1);
  }
}

TEST(SocialSdk, TheContextShowsTheGameAgainAfterTheHiddenFrames) {
  Context ctx;
  SocialSdk& sdk = ctx.social();
  sdk.settings.outcome = SocialSdk::Outcome::HideThenShow;
  sdk.settings.hiddenFrames = 4;
  // The hide callback arrives during Init with false, so the time scale is already 0 on the next
  // line.
  sdk.Init([&] { sdk.ActivateApp(); }, [&](bool shown) { ctx.time().timeScale = shown ? 1.f : 0.f; });
  EXPECT_EQ(ctx.time().timeScale, 0.f);
  // Three of the four hidden frames. RunFrame does the pumping here, so the test never calls Pump
  // itself.
  for (int i = 0; i < 3; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(ctx.time().timeScale, 0.f);
  EXPECT_EQ(ctx.time().time, 0.0);  // scaled time stood still while hidden
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(ctx.time().timeScale, 1.f);
  EXPECT_EQ(sdk.activations(), 1);
}

TEST(Haptics, PulsesAreRecordedAndPlayOnlyWhileTheSwitchIsOn) {
  Time time;
  // Haptics keeps the pointer and reads the clock at each pulse, so the Time must outlive it.
  Haptics haptics(&time);
  EXPECT_TRUE(haptics.IsActive());
  time.time = 12.5;
  haptics.SetActive(false);
  // A pulse sent while the switch is off is still recorded, with its time, but marked as not
  // played.
  haptics.Pulse(Haptics::Kind::Failure);
  time.time = 13;
  haptics.SetActive(true);
  haptics.Pulse(Haptics::Kind::Success);
  auto pulses = haptics.TakePulses();
  ASSERT_EQ(pulses.size(), 2u);
  EXPECT_EQ(pulses[0].kind, Haptics::Kind::Failure);
  EXPECT_EQ(pulses[0].time, 12.5);
  EXPECT_FALSE(pulses[0].played);
  EXPECT_EQ(pulses[1].kind, Haptics::Kind::Success);
  EXPECT_TRUE(pulses[1].played);
  EXPECT_TRUE(haptics.TakePulses().empty());  // drained
}
