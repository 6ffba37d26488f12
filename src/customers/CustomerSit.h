// One place an area lends to a customer: a table seat, a spot in a waiting line.
#pragma once
#include "platform/base/Handle.h"

class CustomerController;
class Transform;
struct RecordInfo;

struct CustomerSit {
  bool isEmpty = true;
  Ref<Transform> sitPoint;  // where the customer stands or sits; its rotation is the facing
  Ref<CustomerController> customerController;

  CustomerSit() = default;
  explicit CustomerSit(Transform& point);
  static const RecordInfo& StaticRecord();
};
