// The pile of loose money notes for the player's first steps. The number of notes left is
// saved under "StarterPackage" + level id; a restart removes the notes already taken.
// The count is written whenever it changes (not only while the player stands in the pile),
// because a note finishes its flight into the player after the player may have left.
#pragma once
#include <cstdint>
#include <string>

#include "game/Event.h"
#include "platform/core/Component.h"

class StarterPackage : public Component {
  NC_CLASS(StarterPackage)
 public:
  Event<> OnMoneyCollected;  // once, the first time the player stands in the pile
  bool isEventFired = false;

  void Start() override;
  void Update() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDestroy() override;

  int LiveChildCount() const;  // notes still in the pile (pending destroys excluded)
  int32_t count() const { return _count; }
  static std::string Key();

 private:
  void Store(int32_t n);
  int32_t _count = 0;
  int32_t _lastSeen = -1;  // child count seen last, for the save on destruction
};
