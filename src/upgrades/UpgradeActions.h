// A designer action tied to one upgrade kind and level: objects shown or hidden (new
// decorations, a swapped model) when that level is reached, at once or after a delay of
// game time. `index` is the member's kind number (1 or 2, see each member's header).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/FieldRegistry.h"

class GameObject;

// One callback of an action: shows (active) or hides `target`.
struct UpgradeCallback {
  Ref<GameObject> target;
  bool active = true;
  static const RecordInfo& StaticRecord();
};

struct UpgradeActions {
  float delay = 0;  // 0: run inside the level step; otherwise seconds of game time later
  int32_t index = 1;
  int32_t level = 1;
  std::vector<UpgradeCallback> upgradeEvent;  // empty: does nothing
  static const RecordInfo& StaticRecord();

  void Run() const;
};
