// The fixed order in which pay pads open. Every building created anywhere moves the order
// on by one: the next pad is shown, OnUnlock is raised, and from the fifth pad on the
// camera takes a short look at the new pad (at the sixth also at the drink upgrade
// station). The position is not saved: at start, pads whose saved price is empty rebuild
// themselves, each opening the next, until the first unpaid pad stays open.
#pragma once
#include <cstdint>
#include <vector>

#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class BuildableArea;
class UpgradeArea;

class UnlockSystem : public Component {
  NC_CLASS(UnlockSystem)
 public:
  struct Statics {
    int32_t unlockIndex = -1;
    Event<> OnUnlock;
    Ref<UnlockSystem> current;
  };
  // Class-wide: position of the open pad in the order; -1 at program start, never reset.
  static int32_t& unlockIndex();
  // Class-wide: raised each time a pad of the order is opened.
  static Event<>& OnUnlock();
  // The unlock system created last (for the simulator and tools).
  static UnlockSystem* Current();

  std::vector<Ref<BuildableArea>> unlockOrder;
  // The drink upgrade station, visited by the tour when the sixth pad opens (its effect
  // plays and the second focus camera looks at it). Empty: the tour skips the station.
  Ref<UpgradeArea> drinkUpgrade;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Unlock();

  // The pad open now, unlockOrder[unlockIndex], or nullptr past the end of the order.
  BuildableArea* OpenPad() const;
  // Its world position; false when no pad is open.
  bool OpenPadPosition(Vec3& position) const;

 private:
  void CameraTour(Ref<BuildableArea> pad);
  size_t _nextBoard = 0;  // the next pad whose board rows are made ahead
};
