/*
 * Writes a play session as one JSON object per line: a head from Open, then a line from each
 * Frame. The input calls append small arrays to _inputs, and Frame wraps what has gathered there
 * into its own line and empties it. Until Open succeeds, the input and frame calls do nothing.
 */
#include "app/InputRecorder.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim/Replay.h"

namespace {

// Shortest text that reads back as the same float.
std::string F(float v) { return nlohmann::json(v).dump(); }

// An empty path, or one that is not a regular file, gives JSON null in the head. The error_code
// overload keeps that check from throwing.
nlohmann::json Snapshot(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::ifstream f(path, std::ios::binary);
  std::stringstream bytes;
  bytes << f.rdbuf();
  return Base64Encode(bytes.str());
}

}  // namespace

InputRecorder::~InputRecorder() {
  if (_file) std::fclose(_file);
}

bool InputRecorder::Open(const std::string& path, uint64_t seed, const std::string& content, const std::string& bot,
                         const std::string& savePath) {
  _file = std::fopen(path.c_str(), "w");
  if (!_file) return false;
  nlohmann::json head = {{"recording", 1},         {"seed", seed},
                         {"content", content},     {"content_hash", ContentHash(content)},
                         {"bot", bot},             {"save", Snapshot(savePath)},
                         {"save_wal", Snapshot(savePath + "-wal")}};
  std::string text = head.dump() + "\n";
  std::fwrite(text.data(), 1, text.size(), _file);
  return true;
}

void InputRecorder::Add(const std::string& item) {
  if (!_file) return;
  // The comma goes before each item but the first, so the joined text fits between the brackets
  // Frame adds: ["key",27,1],["axes",0.0,1.0].
  if (!_inputs.empty()) _inputs += ',';
  _inputs += item;
}

void InputRecorder::Screen(Vec2 s, float dpi) { Add("[\"screen\"," + F(s.x) + "," + F(s.y) + "," + F(dpi) + "]"); }
void InputRecorder::Pointer(bool down, Vec2 p) { Add("[\"pointer\"," + std::to_string(int(down)) + "," + F(p.x) + "," + F(p.y) + "]"); }
void InputRecorder::Touch(int finger, int phase, Vec2 p) {
  Add("[\"touch\"," + std::to_string(finger) + "," + std::to_string(phase) + "," + F(p.x) + "," + F(p.y) + "]");
}
void InputRecorder::Key(int key, bool down) { Add("[\"key\"," + std::to_string(key) + "," + std::to_string(int(down)) + "]"); }
void InputRecorder::Axes(Vec2 a) { Add("[\"axes\"," + F(a.x) + "," + F(a.y) + "]"); }
void InputRecorder::Stick(Vec2 a) { Add("[\"stick\"," + F(a.x) + "," + F(a.y) + "]"); }

void InputRecorder::Frame(float realSeconds, float timeScale, bool paused) {
  if (!_file) return;
  std::string line = "{\"dt\":" + F(realSeconds) + ",\"scale\":" + F(timeScale);
  // Optional keys are left out, so an unpaused frame without input holds just dt and scale.
  if (paused) line += ",\"p\":1";
  if (!_inputs.empty()) line += ",\"in\":[" + _inputs + "]";
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), _file);
  _inputs.clear();
}
