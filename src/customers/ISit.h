// An area that lends places to customers (tables, and the rooms' seats and waiting lines).
//
// GetEmptySit scans the places in list order; the first empty one is marked taken, records
// `customer`, and is returned with `index` set to its position. With no empty place,
// `index` is -1 and the first place comes back unchanged (look at `index`, not the result;
// an area with no places at all returns nullptr).
#pragma once

class CustomerController;
struct CustomerSit;

class ISit {
 public:
  virtual CustomerSit* GetEmptySit(int& index, CustomerController& customer) = 0;

 protected:
  ~ISit() = default;
};
