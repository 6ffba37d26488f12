// Place bookkeeping shared by the rooms: the ISit claim over a list of places, and the
// waiting line of the game room and the dance floor, whose head record moves to the back
// as the line moves up while every position keeps its authored point.
#pragma once
#include <vector>

#include "platform/base/Handle.h"

class CustomerController;
class Transform;
struct CustomerSit;

class WaitingLine {
 public:
  static void MarkEmpty(std::vector<CustomerSit>& places);
  // The ISit contract: the first empty place is taken by `customer`, `index` set to it;
  // none empty: `index` = -1 and the first place unchanged (nullptr for no places).
  static CustomerSit* Claim(std::vector<CustomerSit>& places, int& index, CustomerController& customer);
  static void Fill(std::vector<CustomerSit>& places, int index, CustomerController& customer);
  static void Free(CustomerSit& place);
  // The place `customer` holds, or -1.
  static int IndexOf(const std::vector<CustomerSit>& places, const CustomerController& customer);
  // Moves the head record to the back, gives each position its authored point and sends
  // every waiting customer to its new place with a queue shuffle.
  static void MoveUp(std::vector<CustomerSit>& line, const std::vector<Ref<Transform>>& positions);
  static void MoveCustomers(std::vector<CustomerSit>& line, const std::vector<Ref<Transform>>& positions);
  // True when the taken places are exactly the first ones.
  static bool FormsFront(const std::vector<CustomerSit>& line);
};
