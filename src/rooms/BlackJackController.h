// A blackjack table: customers sit at its places (body raised to 0.3) and play once
// handed a chip. The table's own animation (dealer, cards) runs from the first game until
// no arrived customer is left, even while the others still wait for chips.
#pragma once
#include "rooms/GameTableController.h"

class Animator;

class BlackJackController : public GameTableController {
  NC_CLASS(BlackJackController)
 public:
  Ref<Animator> tableAnimator;

  static constexpr float kSitHeight = 0.3f;

  RoomPayment::Source source() const override { return RoomPayment::Source::BlackJack; }

 protected:
  void Register(LevelManager& level) override;
  void OnArrival(CustomerController& customer) override;
  void OnGameStart(CustomerController& customer) override;
  void OnLastCustomerGone() override;
};
