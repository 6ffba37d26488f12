// What every room that lends places to customers offers beyond ISit: giving a place back
// when a visit is cut short, and a read-only view of its places for the simulator's checks.
#pragma once
#include <cstdint>
#include <vector>

#include "rooms/RoomPayment.h"

class CustomerController;
struct CustomerSit;

class RoomPlaces {
 public:
  // Frees every place `customer` holds here, without payment; an arrived customer is no
  // longer counted.
  virtual void ReleasePlace(CustomerController& customer) = 0;

  struct PlaceView {
    const CustomerSit* sit = nullptr;
    bool inLine = false;    // a place of a waiting line (which must fill from the front)
    bool handedOn = false;  // the room is finishing with it: its customer has moved on
  };
  virtual void Places(std::vector<PlaceView>& out) const = 0;
  // The room's count of arrived customers not yet paid (or admitted); -1 when it keeps none.
  virtual int32_t ArrivedCount() const { return -1; }
  // Arrived customers the room still counts although their customer has moved on.
  virtual int32_t HandedOnCount() const { return 0; }
  // The line's head has arrived, holds its token and no game or admission is running:
  // the room's frame rule must start it now.
  virtual bool HeadReady() const { return false; }
  // A line place was given up early: the line may show a gap until it moves up.
  virtual bool HadEarlyRelease() const { return false; }
  virtual RoomPayment::Source source() const = 0;

 protected:
  ~RoomPlaces() = default;
};
