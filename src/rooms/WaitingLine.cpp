/*
 * Keeps the records that say who holds which place, for plain seat lists and for lines alike.
 * Claim and Fill take a place, IndexOf finds it again by customer, and Free gives it back. For a
 * line, MoveUp shifts the records by one and MoveCustomers then matches them to the fixed
 * positions and sends the customers walking.
 */
#include "rooms/WaitingLine.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "customers/CustomerMoveController.h"
#include "customers/CustomerSit.h"
#include "platform/core/Transform.h"

void WaitingLine::MarkEmpty(std::vector<CustomerSit>& places) {
  for (CustomerSit& s : places) Free(s);
}

CustomerSit* WaitingLine::Claim(std::vector<CustomerSit>& places, int& index, CustomerController& customer) {
  for (size_t i = 0; i < places.size(); ++i) {
    if (!places[i].isEmpty) continue;
    places[i].isEmpty = false;
    places[i].customerController = &customer;
    index = int(i);
    return &places[i];
  }
  // The returned place belongs to someone else here, so callers must test the index and not the
  // pointer.
  index = -1;
  return places.empty() ? nullptr : &places.front();
}

void WaitingLine::Fill(std::vector<CustomerSit>& places, int index, CustomerController& customer) {
  // Ignores the -1 that Claim gives when all places are taken.
  if (index < 0 || size_t(index) >= places.size()) return;
  places[size_t(index)].customerController = &customer;
  places[size_t(index)].isEmpty = false;
}

void WaitingLine::Free(CustomerSit& place) {
  // The sitPoint stays, so the place can be claimed again.
  place.customerController.Reset();
  place.isEmpty = true;
}

int WaitingLine::IndexOf(const std::vector<CustomerSit>& places, const CustomerController& customer) {
  for (size_t i = 0; i < places.size(); ++i)
    if (!places[i].isEmpty && places[i].customerController.Get() == &customer) return int(i);
  return -1;
}

void WaitingLine::MoveUp(std::vector<CustomerSit>& line, const std::vector<Ref<Transform>>& positions) {
  if (line.empty()) return;
  // Records A, B, C become B, C, A. The head should be freed first: one still taken is sent to the
  // last place.
  std::rotate(line.begin(), line.begin() + 1, line.end());
  MoveCustomers(line, positions);
}

void WaitingLine::MoveCustomers(std::vector<CustomerSit>& line, const std::vector<Ref<Transform>>& positions) {
  // The rotated records brought their old points along; without this step everyone would stay
  // where they stand.
  for (size_t i = 0; i < line.size() && i < positions.size(); ++i) line[i].sitPoint = positions[i];
  for (CustomerSit& s : line) {
    if (s.isEmpty) continue;
    CustomerController* c = s.customerController.Get();
    Transform* to = s.sitPoint.Get();
    if (!c || !to) continue;
    if (CustomerMoveController* move = c->customerMoveController.Get()) move->CustomMove(*to);
  }
}

bool WaitingLine::FormsFront(const std::vector<CustomerSit>& line) {
  bool gap = false;
  for (const CustomerSit& s : line) {
    // Taken, taken, empty passes; taken, empty, taken fails at the third place; an empty line
    // passes.
    if (s.isEmpty) gap = true;
    else if (gap) return false;
  }
  return true;
}
