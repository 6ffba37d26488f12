/*
 * Fills in the hooks that GameTableController calls, while seating, timing and payment stay in
 * that base class.
 */
#include "rooms/BlackJackController.h"

#include "customers/CustomerController.h"
#include "levels/LevelManager.h"
#include "platform/view/Animator.h"

NC_REGISTER(BlackJackController, GameTableController) {
  b.Field("tableAnimator", &BlackJackController::tableAnimator);
}

void BlackJackController::Register(LevelManager& level) { level.AddBlackJack(*this); }

void BlackJackController::OnArrival(CustomerController& customer) { customer.Sit(kSitHeight); }

void BlackJackController::OnGameStart(CustomerController& customer) {
  if (Animator* a = tableAnimator.Get()) a->SetEnabled(true);
  customer.PlayingBlackJack();
}

// Reached when the base's count of arrived customers falls to zero; one still walking to a claimed
// place does not keep the animation on.
void BlackJackController::OnLastCustomerGone() {
  if (Animator* a = tableAnimator.Get()) a->SetEnabled(false);
}
