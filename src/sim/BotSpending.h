// How the greedy bot splits its balance between the open pad and upgrades. An upgrade is
// worth buying first when it pays its price back before the pad would be paid: with the
// club earning R a second, one more level earns Gain(type) * R more, so it pays back in
// price / (Gain * R) seconds while the pad needs remaining / R; R cancels out, and the test
// is price <= Gain * remaining. Among those, the row with the most gain per unit of price
// wins; with no pad left, every row counts. Once the bot has chosen a row it saves for it
// and pays nothing into the pad meanwhile, so what it buys, and when, depends on the club's
// prices and levels rather than on how the notes of one seed happened to come in.
#pragma once
#include <vector>

#include "upgrades/UpgradeType.h"

class BotSpending {
 public:
  struct Offer {
    UpgradeType type = UpgradeType::BarAreaCapacity;
    int price = 0;
  };
  enum class Do { Nothing, PayPad, BuyUpgrade };
  // Expected rise of the club's earnings from one more level, as a share of all earnings.
  static float Gain(UpgradeType type);
  // True when the offer pays back before the open pad, still asking `padRemaining`
  // (-1: no pad left, so anything pays back before it).
  static bool PaysBackBeforePad(const Offer& offer, int padRemaining);
  // The offer to save for, as an index into `offers`, or -1; ties keep the first.
  static int Choose(const std::vector<Offer>& offers, int padRemaining);
  // What to do with `balance` now. `saving`: the row chosen earlier (nullptr: none);
  // `idle`: the bot has had nothing else to do for a while. The pad is paid in one walk once
  // the balance covers what it still asks (or with what there is, when idle): a walk per
  // handful of notes cost time that grew with the price and jumped at each handful.
  static Do Next(int balance, int padRemaining, const Offer* saving, bool idle);
};
