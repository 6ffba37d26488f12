// What the bot can see of the club: the public objects a player would look at (the
// player, the joystick, piles, stacks, counters, pads, waiting customers). Found by
// walking the scene now and then, kept as handles, never as raw pointers across frames.
#pragma once
#include <memory>
#include <vector>

#include "platform/base/Handle.h"
#include "game/CollectableType.h"
#include "platform/base/Math.h"

class CollectPoint;
class CollectableProducer;
class Context;
class FixedJoystick;
class PlayerCarrier;
class PlayerController;
class SceneIndex;
class StarterPackage;
class TrashCan;
class WaiterController;
class Upgrader;
class WorldDemandController;

class BotWorld {
 public:
  explicit BotWorld(Context& ctx);
  ~BotWorld();
  void Refresh();  // rescans the scene every few seconds of game time

  // The bot's one index of the scene, which also lists the upgrade stations and the panel
  // (the kinds below) for the shopper: one walk serves both.
  SceneIndex& index() { return *_index; }
  static constexpr size_t kStationKind = 8, kPanelKind = 9;

  PlayerController* player() const;
  PlayerCarrier* carrier() const;
  FixedJoystick* joystick() const;
  StarterPackage* starterPile() const;
  // The nearest note still lying in the starter pile (notes are picked up by walking over them).
  bool NearestPileNote(const Vec3& from, Vec3& at) const;

  // The pad open for payment, where to stand on it and what it still asks for.
  bool OpenPad(Vec3& at, int& remaining) const;
  // The waiting customer worth most money per second of walking among those who want
  // something the carrier holds (drinks, chips and dance tickets alike).
  bool NearestServable(const PlayerCarrier& carrier, const Vec3& from, Vec3& at) const;
  // The counter or token machine worth most per second of walking, for what waiting
  // customers want beyond what the carrier holds.
  bool NearestWantedCounter(const Vec3& from, Vec3& at) const;
  // The money stack most worth walking to (notes per metre).
  // Only stacks filled to at least `fill` of their size count.
  bool RichestMoneyStack(const Vec3& from, Vec3& at, int& notes, float fill = 0) const;
  bool WaitingSpot(Vec3& at) const;
  // Where to throw away items nobody waits for; false when the club has no trash can.
  bool TrashCanSpot(Vec3& at) const;
  // An upgrader that still has something to sell, and how many it has sold so far.
  bool UpgraderToVisit(Vec3& at, int& sold) const;

  float ValueOf(CollectableType kind) const;
  static float PerSecond(float money, float distance);

 private:
  void Scan();
  // A waiter is already walking this customer's item over: a player leaves it to them.
  bool BeingServed(const void* customer, int kind) const;
  Context& _ctx;
  std::unique_ptr<SceneIndex> _index;
  double _nextScan = 0;
  Ref<PlayerController> _player;
  Ref<PlayerCarrier> _carrier;
  Ref<StarterPackage> _pile;
  std::vector<Ref<CollectableProducer>> _moneyStacks;
  std::vector<Ref<CollectPoint>> _counters;
  Ref<WorldDemandController> _demands;
  Ref<TrashCan> _trash;
  std::vector<Ref<WaiterController>> _waiters;
  std::vector<Ref<Upgrader>> _upgraders;
};
