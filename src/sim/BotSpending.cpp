#include "sim/BotSpending.h"


// Rough shares, from what one level changes: a room level adds a note to visits worth six
// to nine in a room that earns a tenth to a fifth of the club's money; a seat lets one more
// customer in at a time where the line is full; speeds shave a little off every walk or
// cycle of one kind; stock and carry size only help while a counter or the hands run full.
float BotSpending::Gain(UpgradeType type) {
  switch (type) {
    case UpgradeType::ArcadeLevel:
    case UpgradeType::BlackjackLevel:
    case UpgradeType::FoosballLevel:
    case UpgradeType::DanceAreaLevel:
    case UpgradeType::PoleDancerLevel: return 0.02f;
    case UpgradeType::ArcadeCapacity:
    case UpgradeType::BlackjackCapacity:
    case UpgradeType::FoosballCapacity:
    case UpgradeType::DanceAreaCapacity:
    case UpgradeType::PoleDanceCapacity: return 0.015f;
    case UpgradeType::PlayerSpeed: return 0.01f;
    case UpgradeType::DrinkWaiterSpeed:
    case UpgradeType::ChipWaiterSpeed:
    case UpgradeType::TicketWaiterSpeed:
    case UpgradeType::GameTicketLevel:  // every room visit waits on a token
    case UpgradeType::DanceTicketLevel: return 0.008f;
    case UpgradeType::BarAreaLevel:
    case UpgradeType::VineAreaLevel:
    case UpgradeType::CocktailAreaLevel: return 0.006f;
    case UpgradeType::PlayerCapacity: return 0.002f;
    default: return 0.003f;  // counter and machine stock
  }
}

bool BotSpending::PaysBackBeforePad(const Offer& offer, int padRemaining) {
  if (offer.price <= 0) return false;
  return padRemaining < 0 || float(offer.price) <= Gain(offer.type) * float(padRemaining);
}

int BotSpending::Choose(const std::vector<Offer>& offers, int padRemaining) {
  int best = -1;
  float bestScore = 0;
  for (size_t i = 0; i < offers.size(); ++i) {
    if (!PaysBackBeforePad(offers[i], padRemaining)) continue;
    float score = Gain(offers[i].type) / float(offers[i].price);
    if (best >= 0 && score <= bestScore) continue;
    best = int(i);
    bestScore = score;
  }
  return best;
}

BotSpending::Do BotSpending::Next(int balance, int padRemaining, const Offer* saving, bool idle) {
  if (saving) return balance >= saving->price ? Do::BuyUpgrade : Do::Nothing;
  if (padRemaining <= 0 || balance <= 0) return Do::Nothing;
  return balance >= padRemaining || idle ? Do::PayPad : Do::Nothing;
}
