/*
 * Awake subscribes to the events of the customer and of its move and demand controllers, and each
 * handler then sets one or two animator parameters. Walking and sitting are bools that hold until
 * changed, while drinking, dancing and the games are one-shot triggers. Handlers do nothing when
 * no animator is set.
 */
#include "customers/CustomerAnimationController.h"

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/CustomerMoveController.h"
#include "platform/view/Animator.h"

NC_REGISTER(CustomerAnimationController, Component) {
  b.Field("customerController", &CustomerAnimationController::customerController);
  b.Field("animator", &CustomerAnimationController::animator);
}

// The name is hashed on the first call and the result is kept for all customers, so later calls
// skip the string work. The other three getters work the same way.
int32_t CustomerAnimationController::Drink1() {
  static const int32_t h = Animator::StringToHash("Drink");
  return h;
}
int32_t CustomerAnimationController::Dance1() {
  static const int32_t h = Animator::StringToHash("Dance");
  return h;
}
int32_t CustomerAnimationController::Move() {
  static const int32_t h = Animator::StringToHash("Move");
  return h;
}
int32_t CustomerAnimationController::Sit1() {
  static const int32_t h = Animator::StringToHash("Sit");
  return h;
}

// The move and demand controllers are each optional here: a missing one drops only its own events.
// Without a customerController nothing is subscribed and the animator gets no parameters from
// events.
void CustomerAnimationController::Awake() {
  CustomerController* c = customerController.Get();
  if (!c) return;
  if (CustomerMoveController* m = c->customerMoveController.Get()) {
    m->OnMoveStarted.Subscribe([this] { StartMove(); });
    m->OnMoveEnd.Subscribe([this] { FinishMove(); });
    // Both kinds of arrival clear the walking bool, so a custom move does not leave the customer
    // walking on the spot.
    m->OnCustomMoveEnd.Subscribe([this] { FinishMove(); });
  }
  if (CustomerDemandController* d = c->customerDemandController.Get()) d->OnDrinkGet.Subscribe([this] { Drink(); });
  c->OnSit.Subscribe([this] { Sit(); });
  c->OnDance.Subscribe([this] { Dance(); });
  c->OnPlayingBlackJack.Subscribe([this] { PlayBlackJack(); });
  c->OnPlayingArcade.Subscribe([this] { PlayArcade(); });
  c->OnPlayingFoosball.Subscribe([this] { PlayFoosball(); });
}

// Sit is cleared here because no other handler does it: a seated customer stands up by starting to
// walk.
void CustomerAnimationController::StartMove() {
  if (Animator* a = animator.Get()) {
    a->SetBool(Move(), true);
    a->SetBool(Sit1(), false);
  }
}
// Sit is left alone, so the end of a move cannot undo a seat taken in the meantime.
void CustomerAnimationController::FinishMove() {
  if (Animator* a = animator.Get()) a->SetBool(Move(), false);
}
void CustomerAnimationController::Drink() {
  if (Animator* a = animator.Get()) a->SetTrigger(Drink1());
}
void CustomerAnimationController::Sit() {
  if (Animator* a = animator.Get()) a->SetBool(Sit1(), true);
}
void CustomerAnimationController::Dance() {
  if (Animator* a = animator.Get()) a->SetTrigger(Dance1());
}
// The three game triggers are passed by name instead of through a cached hash, so each string must
// match the animator's parameter exactly.
void CustomerAnimationController::PlayBlackJack() {
  if (Animator* a = animator.Get()) a->SetTrigger("Blackjack");
}
void CustomerAnimationController::PlayArcade() {
  if (Animator* a = animator.Get()) a->SetTrigger("Arcade");
}
void CustomerAnimationController::PlayFoosball() {
  if (Animator* a = animator.Get()) a->SetTrigger("Foosball");
}
