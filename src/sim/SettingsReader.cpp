/*
 * Turns settings.json into a GameSettings and reports each problem with its JSON path. ReadFolder
 * finds and loads the file, Read checks and parses the text, and a Reader made for that one
 * document goes through the sections. Layer names are gathered before the collision pairs, which
 * are resolved against them. An error clears the flag that becomes the result, but reading goes on
 * where it can, so one run may report several problems; warnings leave the flag alone.
 */
#include "sim/SettingsReader.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/content/ContentReport.h"
#include "platform/content/Resources.h"
#include "platform/core/FieldCodec.h"

using nlohmann::json;

namespace {

// "/" and the key, JSON-pointer escaped.
std::string Esc(const std::string& key) {
  // One pass over the key keeps the tilde of a new "~1" from being escaped again: "a/b~" becomes
  // "/a~1b~0".
  std::string s = "/";
  for (char c : key) s += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  return s;
}

// Good for one document only: _ok and _layers are not reset between runs. It holds references to
// the report and the result, which must outlive it.
class Reader {
 public:
  Reader(const std::string& file, ContentReport& report, GameSettings& out) : _file(file), _report(report), _out(out) {}

  bool Run(const json& doc) {
    if (!doc.is_object()) return Err("", "expected an object of sections");
    static const std::set<std::string> sections = {"layers", "layerCollision", "navigation", "comment"};
    for (auto& [k, v] : doc.items())
      if (!sections.count(k)) Warn(Esc(k), "unknown section \"" + k + "\" (sections: layers, layerCollision, navigation)");
    // An entry that is not an integer from 0 to 31 is left out here without a report; a collision
    // pair using its name then fails to resolve.
    if (doc.contains("layers") && doc["layers"].is_object())
      for (auto& [name, n] : doc["layers"].items())
        if (n.is_number_integer() && n.get<int64_t>() >= 0 && n.get<int64_t>() <= 31) _layers[name] = int(n.get<int64_t>());
    if (doc.contains("layerCollision")) LayerCollision(doc["layerCollision"]);
    if (doc.contains("navigation")) Navigation(doc["navigation"]);
    return _ok;
  }

 private:
  // The result is false every time, so a caller can fail in one expression: "return Err(...)" or
  // "inRange = Err(...)".
  bool Err(const std::string& path, const std::string& message) {
    _report.Error(_file, path, message);
    _ok = false;
    return false;
  }
  void Warn(const std::string& path, const std::string& message) { _report.Warning(_file, path, message); }

  // Gives 0 to 31, or -1 for a name not in "layers", a number out of range or another type. 3.0 is
  // refused too, since JSON numbers with a fraction part are not integers here.
  int Layer(const json& v) {
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31) return int(v.get<int64_t>());
    if (v.is_string()) {
      auto it = _layers.find(v.get<std::string>());
      if (it != _layers.end()) return it->second;
    }
    return -1;
  }

  void LayerCollision(const json& s) {
    const std::string at = "/layerCollision";
    if (!s.is_object()) {
      Err(at, "expected {\"ignore\": [[layer, layer], ...]}");
      return;
    }
    for (auto& [k, v] : s.items())
      if (k != "ignore" && k != "comment") Warn(at + Esc(k), "unknown key \"" + k + "\" (layerCollision has ignore)");
    if (!s.contains("ignore")) return;
    const json& list = s["ignore"];
    if (!list.is_array()) {
      Err(at + "/ignore", "expected a list of layer pairs");
      return;
    }
    // A bad pair is reported by its position and skipped, while the good ones around it are kept:
    // the third entry fails as "/layerCollision/ignore/2".
    for (size_t i = 0; i < list.size(); ++i) {
      const json& pair = list[i];
      // The shape is tested before indexing, because indexing a value that is not an array throws
      // and reading past the end of a const array is undefined.
      int a = pair.is_array() && pair.size() == 2 ? Layer(pair[0]) : -1;
      int b = pair.is_array() && pair.size() == 2 ? Layer(pair[1]) : -1;
      if (a < 0 || b < 0) {
        Err(at + "/ignore/" + std::to_string(i), "expected a pair of layer names (from \"layers\") or numbers 0..31");
        continue;
      }
      // Pairs go in as written: repeats, reversed pairs and a layer paired with itself are not
      // filtered.
      _out.ignoredLayerPairs.push_back({a, b});
    }
  }

  void Navigation(const json& s) {
    const std::string at = "/navigation";
    if (!s.is_object()) {
      Err(at, "expected an object of crowd settings");
      return;
    }
    // Unknown keys are warned about and left out; the known ones decode as usual.
    const RecordInfo& record = NavCrowdSettings::StaticRecord();
    json known = json::object();
    for (auto& [k, v] : s.items()) {
      bool field = false;
      for (const FieldInfo& f : record.fields) field = field || f.name == k;
      if (field) known[k] = v;
      else if (k != "comment") Warn(at + Esc(k), "unknown key \"" + k + "\" of the navigation settings");
    }
    // Decoded into a local, so a section that fails to decode or is out of range leaves the
    // result's crowd and hasCrowd untouched.
    NavCrowdSettings crowd;
    fields::Decoder decoder;
    bool decoded = decoder.Decode(*TypeOf<NavCrowdSettings>(), &crowd, known, at);
    for (auto& e : decoder.errors) Err(e.path, e.message);
    if (!decoded) return;
    // Only ever set to false below, and each test runs whatever the others gave, so all the values
    // out of range are reported together.
    bool inRange = true;
    if (crowd.maxAgents < 1 || crowd.maxAgents > GameSettings::kMaxAgents)
      inRange = Err(at + "/maxAgents", "out of range: 1 to " + std::to_string(GameSettings::kMaxAgents));
    // Written as "not inside the range" so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!(crowd.maxAgentRadius > 0 && crowd.maxAgentRadius <= GameSettings::kMaxAgentRadius))
      inRange = Err(at + "/maxAgentRadius", "out of range: above 0 to " + std::to_string(int(GameSettings::kMaxAgentRadius)));
    if (!(crowd.updateRate >= 0 && crowd.updateRate <= GameSettings::kMaxUpdateRate))
      inRange = Err(at + "/updateRate", "out of range: 0 (every frame) to " + std::to_string(int(GameSettings::kMaxUpdateRate)) + " steps a second");
    if (!(crowd.avoidanceWallReach >= GameSettings::kMinWallReach && crowd.avoidanceWallReach <= 1))
      inRange = Err(at + "/avoidanceWallReach", "out of range: 0.05 to 1 (a share of the neighbour search)");
    if (!inRange) return;
    _out.crowd = crowd;
    _out.hasCrowd = true;
  }

  std::string _file;
  ContentReport& _report;
  GameSettings& _out;
  std::map<std::string, int> _layers;
  bool _ok = true;
};

}  // namespace

bool SettingsReader::Read(const std::string& text, const std::string& file, ContentReport& report, GameSettings& out) {
  std::string error, path;
  if (!fields::CheckJsonText(text, error, path)) {
    report.Error(file, path, error);
    return false;
  }
  // The last argument turns exceptions off: bad text gives a discarded value, tested next, instead
  // of a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    report.Error(file, "", "invalid JSON");
    return false;
  }
  return Reader(file, report, out).Run(doc);
}

bool SettingsReader::ReadFolder(const std::string& dir, ContentReport& report, GameSettings& out) {
  std::error_code ec;
  // The error_code overload does not throw on a file system error. Without a file the result keeps
  // what the caller put in it.
  if (!std::filesystem::exists(std::filesystem::path(dir) / "settings.json", ec)) return true;
  std::string text, error;
  std::string file = (std::filesystem::path(dir) / "settings.json").generic_string();
  if (!Resources::LoadText(dir, "settings.json", text, error)) {
    report.Error(file, "", error);
    return false;
  }
  return Read(text, file, report, out);
}
