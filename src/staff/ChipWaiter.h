// A chip or ticket waiter: the drink waiter's round with tokens. It takes the first
// customer waiting for a game-room chip (or a dance ticket), fetches one from that token
// machine and hands it over. It never throws a token away: with nobody left who wants it,
// it keeps looking every half second until somebody does.
#pragma once
#include <cstdint>

#include "staff/WaiterController.h"

class GameTicketBase;

class ChipWaiter : public WaiterController {
  NC_CLASS(ChipWaiter)
 public:
  enum class CustomerType : int32_t { Chip = 0, Ticket = 1 };
  CustomerType customerType = CustomerType::Chip;  // setting: which tokens it delivers

  void CheckRequest(CustomerController& customer) override;
  void SearchNewCustomer() override;
  void MoveToDrink() override;
  CustomerController* GetCustomer() override;
  void GetTicket(GameTicketBase& machine);
  GameTicketBase* GetTarget() const;

  WaiterType waiterType() const override {
    return customerType == CustomerType::Chip ? WaiterType::Chip : WaiterType::Ticket;
  }
  CollectableType itemKind() const {
    return customerType == CustomerType::Chip ? CollectableType::GameRoomTicket : CollectableType::DanceTicket;
  }
  const std::vector<Ref<CustomerController>>* WaitingList() const override;
  bool ItemAvailableFor(CollectableType kind) const override;
};

const EnumInfo& DescribeEnum(ChipWaiter::CustomerType);
