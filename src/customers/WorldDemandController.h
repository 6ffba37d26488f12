// The level's view of who is waiting for what: customers with an open drink, chip or
// dance-ticket demand that no waiter has taken yet, the bar of each drink, and the two
// ticket machines. Fed by the customers' class-level demand events.
#pragma once
#include <vector>

#include "game/CollectableType.h"
#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/core/SerializedDictionary.h"

class BarController;
class CustomerController;
class DanceTicketBase;
class GameTicketBase;

class DrinkBars : public SerializedDictionary<CollectableType, Ref<BarController>> {};

class WorldDemandController : public Component {
  NC_CLASS(WorldDemandController)
 public:
  DrinkBars drinkBars;  // setting: where each drink is picked up
  std::vector<Ref<CustomerController>> drinkCustomers;
  std::vector<Ref<CustomerController>> chipCustomers;
  std::vector<Ref<CustomerController>> ticketCustomers;
  // The chip and dance-ticket machines, set by them when built; none until then.
  Ref<GameTicketBase> gameTicketBase;
  Ref<DanceTicketBase> danceTicketBase;

  Event<CustomerController&> playerCompletedRequest;
  Event<CustomerController&> playerJoin;

  void Start() override;

  void AddDemand(CustomerController& customer);
  void RemoveDemand(CustomerController& customer);
  // Take the first waiting customer; the caller checks that the list is not empty.
  CustomerController* GetDrinkCustomer();
  CustomerController* GetGameTicketCustomer();
  CustomerController* GetDanceTicketCustomer();
  GameTicketBase* GetGameChipBase() const;
  DanceTicketBase* GetDanceTicketBase() const;
  BarController* BarOf(CollectableType drink) const;

  // Every open demand (taken by a waiter or not), in order of request: for the bot and
  // the simulator's trace.
  struct OpenDemand {
    Ref<CustomerController> customer;
    CollectableType kind = CollectableType::Money;
    Vec3 position{0, 0, 0};
  };
  std::vector<OpenDemand> OpenDemands() const;

 private:
  static CustomerController* TakeFirst(std::vector<Ref<CustomerController>>& list);
  std::vector<Ref<CustomerController>> _open;
};
