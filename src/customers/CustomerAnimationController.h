// Turns a customer's events into its animation parameters: bools "Move" and "Sit",
// triggers "Drink", "Dance", "Blackjack", "Arcade" and "Foosball".
#pragma once
#include <cstdint>

#include "platform/core/Component.h"

class Animator;
class CustomerController;

class CustomerAnimationController : public Component {
  NC_CLASS(CustomerAnimationController)
 public:
  Ref<CustomerController> customerController;
  Ref<Animator> animator;

  static int32_t Drink1();
  static int32_t Dance1();
  static int32_t Move();
  static int32_t Sit1();

  void Awake() override;

  void StartMove();
  void FinishMove();
  void Drink();
  void Sit();
  void Dance();
  void PlayBlackJack();
  void PlayArcade();
  void PlayFoosball();
};
