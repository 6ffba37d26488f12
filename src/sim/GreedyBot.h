// The greedy bot and the tap-to-start step every bot shares.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "sim/Bot.h"
#include "sim/UpgradeShopper.h"

class BotWorld;
class Context;

// Taps the menu's start button the way a finger would: down, then up the next frame.
class TapToStart {
 public:
  explicit TapToStart(Context& ctx);
  // True while the menu (or a tap in progress) has the screen: the bot should not steer.
  bool BeforeFrame();

 private:
  Context& _ctx;
  Vec2 _at{0, 0};
  bool _fingerDown = false;
};

// Plays as a good player would: the starter pile first, then serve waiting customers from
// the counters, collect the money stacks, and pay the open pad once the balance covers it,
// unless it is saving for an upgrade that pays back sooner (BotSpending).
class GreedyBot : public Bot {
 public:
  explicit GreedyBot(Context& ctx);
  ~GreedyBot() override;
  void BeforeFrame() override;
  const std::string& activity() const override { return _activity; }

 private:
  struct Goal {
    std::string what;  // empty: nothing to do
    Vec3 where{0, 0, 0};
    float radius = 0.5f;  // standing within it counts as there
    int priority = 0;
    bool valid() const { return !what.empty(); }
  };
  void Plan();
  void Steer(const Vec3& target);
  void Stand();
  void GiveUpShopping();
  static constexpr float kShopPause = 10;       // seconds without shopping after giving up
  static constexpr float kShopWalkLimit = 60;   // seconds of walking to a station at most

  Context& _ctx;
  TapToStart _tap;
  std::unique_ptr<BotWorld> _world;
  UpgradeShopper _shopper;
  UpgradeShopper::Pick _pick;
  bool _saving = false;  // _pick is chosen: its price is kept back from the pad
  float _shopPause = 0;  // after a station showed nothing to press
  float _walkedToShop = 0;
  Goal _goal;
  Vec3 _pos{0, 0, 0};
  float _thinkIn = 0;
  int _stuckOnMoney = 0;
  float _backOff = 0;
  Vec3 _backOffTo{0, 0, 0};
  float _waitedHere = 0;
  int _carriedWhenArrived = 0;
  std::string _activity = "menu";
  std::vector<Vec3> _path;
  Vec3 _pathTarget{1e9f, 0, 1e9f};
  size_t _corner = 0;
  float _repathIn = 0;
  int _upgradesSeen = -1;       // sold count when the bot last looked
  float _upgradeCooldown = 0;   // step off the upgrader between purchases
};
