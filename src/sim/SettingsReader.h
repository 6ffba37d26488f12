// settings.json as the game reads it at start, and as `nightclub check` validates it: one
// reader for both, so check can never pass what the game then refuses.
//   "layers":         {"Player": 8, ...}                        (read by the content loader)
//   "layerCollision": {"ignore": [["Player", "Bot"], ...]}       layer pairs that never meet
//   "navigation":     {"avoidanceQuality": "Low", "updateRate": 10, "maxAgents": 128, "maxAgentRadius": 1,
//                      "avoidanceWallReach": 0.5}
// A "comment" string is allowed in the file and in every section. Unknown sections and keys
// are warnings with their JSON path; values of the wrong type or out of range are errors.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/navigation/Navigation.h"  // NavCrowdSettings

class ContentReport;

struct GameSettings {
  std::vector<std::pair<int, int>> ignoredLayerPairs;
  bool hasCrowd = false;
  NavCrowdSettings crowd;

  // Crowd bounds: every agent costs memory up front, and the neighbour search grows with
  // the radius.
  static constexpr int kMaxAgents = 1000;
  static constexpr float kMaxAgentRadius = 50;
  static constexpr float kMaxUpdateRate = 240;
  static constexpr float kMinWallReach = 0.05f;  // below it an avoiding agent sees no walls at all
};

class SettingsReader {
 public:
  // `text` is the file's contents, `file` its name for the report. False when there was
  // an error; `out` then holds what could be read.
  static bool Read(const std::string& text, const std::string& file, ContentReport& report, GameSettings& out);
  // Reads DIR/settings.json if there is one (none: true, defaults).
  static bool ReadFolder(const std::string& dir, ContentReport& report, GameSettings& out);
};
