/*
 * Plays a recorded session back frame by frame, and holds the content hash and base64 code that
 * recordings depend on. RunReplay checks the header line and the content hash first, unpacks the
 * profile snapshot into a temporary file, and only then opens a run on it. For each further line
 * it feeds the inputs, sets the time scale and runs one engine frame with the recorded time step,
 * with the game's own hooks around frames that were not paused. The statistics outlive the run and
 * become the printed line, the JSON report and the exit code.
 */
#include "sim/Replay.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/ui/RectTransform.h"
#include "sim/OpenRun.h"
#include "sim/SimGame.h"
#include "sim/SimOptions.h"
#include "sim/SimRun.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Changing either number changes what ContentHash returns, so RunReplay would refuse recordings
// made before the change.
constexpr uint64_t kFnvOffset = 1469598103934665603ull, kFnvPrime = 1099511628211ull;

// h carries over from call to call, so the order of calls counts. Reading the bytes as unsigned
// char keeps values above 127 from sign-extending into the upper bits of h.
void Mix(uint64_t& h, const std::string& bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * kFnvPrime;
  h = (h ^ 0xff) * kFnvPrime;  // a separator, so "ab"+"c" differs from "a"+"bc"
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Prefers a stick that is active and enabled; the second pass drops that condition, so recorded
// input still finds a stick when none is enabled.
FixedJoystick* FirstJoystick(Context& ctx) {
  for (GameObject* root : ctx.scene().roots())
    if (auto* j = root->GetComponentInChildren<FixedJoystick>(); j && j->isActiveAndEnabled()) return j;
  for (GameObject* root : ctx.scene().roots())
    if (auto* j = root->GetComponentInChildren<FixedJoystick>(true)) return j;
  return nullptr;
}

// Reads elements i and i + 1 without a bounds check, so callers test the array's size first.
Vec2 At(const json& e, size_t i) { return Vec2(e[i].get<float>(), e[i + 1].get<float>()); }

// One recorded input, fed the way the front-end fed it. False: not a known input.
bool Feed(Context& ctx, const json& e) {
  if (!e.is_array() || e.empty() || !e[0].is_string()) return false;
  const std::string kind = e[0].get<std::string>();
  Input& in = ctx.input();
  // The size counts the kind itself, so a pointer event with down, x and y has 4 elements. Phase
  // and key numbers are range-checked before the cast, so a damaged one is refused instead of
  // becoming an enum value that does not exist.
  if (kind == "screen" && e.size() == 4) in.SetScreen(At(e, 1), e[3].get<float>());
  else if (kind == "pointer" && e.size() == 4) in.FeedPointer(e[1].get<int>() != 0, At(e, 2));
  else if (kind == "touch" && e.size() == 5 && e[2].get<int>() >= 0 && e[2].get<int>() <= int(Input::TouchPhase::Canceled))
    in.FeedTouch(e[1].get<int>(), Input::TouchPhase(e[2].get<int>()), At(e, 3));
  else if (kind == "key" && e.size() == 3 && e[1].get<int>() >= 0 && e[1].get<int>() < int(Input::Key::Count))
    in.FeedKey(Input::Key(e[1].get<int>()), e[2].get<int>() != 0);
  else if (kind == "axes" && e.size() == 3) {
    // With no joystick in the scene the event is dropped but still counts as known, so it does not
    // mark the recording as damaged.
    if (FixedJoystick* j = FirstJoystick(ctx)) j->SetAxes(At(e, 1));
  } else if (kind == "stick" && e.size() == 3) {
    FixedJoystick* j = FirstJoystick(ctx);
    if (RectTransform* rt = j ? j->GetComponent<RectTransform>() : nullptr) rt->SetAnchoredPosition(At(e, 1));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Directory order is unspecified, so the files are sorted before mixing. Paths are relative with
// forward slashes, so the same content hashes alike wherever its folder lies.
std::string ContentHash(const std::string& dir, const std::vector<std::string>& overrides) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(dir).generic_string());
  std::sort(files.begin(), files.end());
  uint64_t h = kFnvOffset;
  for (const std::string& rel : files) {
    std::ifstream f(fs::path(dir) / rel, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    // The path goes in before the bytes, so renaming a file changes the hash even when its
    // contents stay the same.
    Mix(h, rel);
    Mix(h, bytes.str());
  }
  // Overrides are mixed in the order given, not sorted: the same ones in another order give
  // another hash.
  for (const std::string& o : overrides) Mix(h, "--set " + o);
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
  return text;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. A short last group is
// filled with zero bits and marked with padding: the two bytes of "Ma" become "TWE=".
std::string Base64Encode(const std::string& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) n |= uint32_t(uint8_t(in[i + 1])) << 8;
    if (i + 2 < in.size()) n |= uint32_t(uint8_t(in[i + 2]));
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// Empty text decodes to no bytes and succeeds. On failure out may already hold the groups decoded
// so far, so callers must go by the result.
bool Base64Decode(const std::string& in, std::string& out) {
  out.clear();
  if (in.size() % 4) return false;
  auto value = [](char c) -> int {
    // strchr also finds the terminating zero, which would give index 64, so a zero character is
    // ruled out first.
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    return p ? int(p - kAlphabet) : -1;
  };
  for (size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    for (int k = 0; k < 4; ++k) {
      char c = in[i + size_t(k)];
      // Padding counts only in the last group, and in its third place only if the fourth is
      // padding too: "TQ==" passes, "TQ=A" fails.
      bool pad = c == '=' && i + 4 == in.size() && k >= 2 && (k == 3 || in[i + 3] == '=');
      v[k] = pad ? 0 : value(c);
      if (v[k] < 0) return false;
    }
    uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out += char((n >> 16) & 255);
    if (in[i + 2] != '=') out += char((n >> 8) & 255);
    if (in[i + 3] != '=') out += char(n & 255);
  }
  return true;
}

int RunReplay(const SimOptions& o) {
  std::ifstream file(o.replay, std::ios::binary);
  std::string line;
  if (!file || !std::getline(file, line)) {
    std::fprintf(stderr, "sim --replay: cannot read %s\n", o.replay.c_str());
    return 1;
  }
  json head = json::parse(line, nullptr, false);
  if (head.is_discarded() || !head.is_object() || head.value("recording", 0) != 1 || !head.contains("content_hash")) {
    std::fprintf(stderr, "sim --replay: %s is not a recording made by play --record\n", o.replay.c_str());
    return 1;
  }
  std::string recorded = head["content_hash"].get<std::string>(), now = ContentHash(o.content, o.overrides);
  if (recorded != now) {
    std::fprintf(stderr,
                 "sim --replay: %s was recorded on content %s, but %s%s is content %s: replay it with the content it was "
                 "recorded on\n",
                 o.replay.c_str(), recorded.c_str(), o.content.c_str(), o.overrides.empty() ? "" : " with --set", now.c_str());
    return 1;
  }

  // The profile the game started from, in a temporary file of its own.
  std::string save = (fs::temp_directory_path() / ("nightclub-replay-" + std::to_string(::getpid()) + ".db")).string();
  // The snapshot and what the run puts beside it go, however the replay ends.
  struct RemoveProfile {
    // Declared before the snapshot is written and outside the run's scope, so the clean-up covers
    // early returns and otherwise comes after the run has closed its files.
    std::string path;
    ~RemoveProfile() { RemoveProfileFiles(path); }
  } removeProfile{save};
  for (const char* key : {"save", "save_wal"}) {
    if (!head.contains(key) || head[key].is_null()) continue;
    std::string bytes;
    if (!head[key].is_string() || !Base64Decode(head[key].get<std::string>(), bytes)) {
      std::fprintf(stderr, "sim --replay: %s holds a damaged profile snapshot\n", o.replay.c_str());
      return 1;
    }
    // The temporary stream is destroyed at the end of the statement, so the bytes are written out
    // before the run opens the profile.
    std::ofstream(save + (std::string(key) == "save" ? "" : "-wal"), std::ios::binary) << bytes;
  }

  SimOptions so = o;
  // Seed and bot come from the recording and replace those on the command line; content and
  // overrides were already matched by the hash.
  so.seed = head.value("seed", uint64_t(1));
  so.bot = head.value("bot", std::string("none"));
  SimStats stats;
  int code = 0;
  uint64_t frames = 0;
  bool bad = false;
  {
    ContextOptions co;
    co.seed = so.seed;
    co.savePath = save;
    co.logPath = save + ".log";
    co.logToStderr = !o.quiet;
    OpenRun run(co, so, stats);
    if (!run.ok()) return 1;
    Context& ctx = run.ctx();
    SimGame& game = run.game();
    while (std::getline(file, line) && !ctx.quitRequested) {
      json f = json::parse(line, nullptr, false);
      if (f.is_discarded() || !f.is_object() || !f.contains("dt")) {
        bad = true;
        break;
      }
      // Feed is called before the old value of bad is looked at, so one unknown event does not
      // keep the later ones from being fed.
      for (const json& e : f.value("in", json::array())) bad = !Feed(ctx, e) || bad;
      bool paused = f.value("p", 0) != 0;
      if (!paused) game.BeforeFrame();
      ctx.time().timeScale = f.value("scale", 1.0f);
      ctx.RunFrame(f["dt"].get<float>());
      if (!paused) game.AfterFrame();
      ++frames;
    }
    stats.frames = ctx.time().frameCount;
    stats.gameSeconds = ctx.time().time;
    game.Finish();
    ctx.Quit();
    // Taken after Finish and Quit, so violations added while closing down still count.
    code = stats.violations.empty() ? 0 : 3;
  }
  if (bad) std::fprintf(stderr, "sim --replay: %s has a damaged frame after frame %llu; the replay stops there\n", o.replay.c_str(),
                        (unsigned long long)frames);
  std::printf("replayed %llu frames (%.1f game s) of %s: pads %d, earned %lld, served %lld%s\n", (unsigned long long)frames,
              stats.gameSeconds, o.replay.c_str(), stats.end.padsBuilt, (long long)stats.moneyEarned,
              (long long)stats.customersServed, stats.violations.empty() ? "" : ", INVARIANTS BROKEN");
  stats.exitCode = code;
  if (!o.report.empty()) {
    std::ofstream r(o.report, std::ios::binary);
    r << ReportJson(stats).dump(1);
  }
  // A damaged recording gives at least 1, but broken invariants keep their 3.
  return bad ? std::max(code, 1) : code;
}
