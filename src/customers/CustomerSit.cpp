#include "customers/CustomerSit.h"

#include "customers/CustomerController.h"
#include "platform/FieldRegistry.h"
#include "platform/Transform.h"

NC_RECORD_DEFINE(CustomerSit) {
  b.Field("isEmpty", &CustomerSit::isEmpty).NotSaved();
  b.Field("sitPoint", &CustomerSit::sitPoint);
  b.Field("customerController", &CustomerSit::customerController).NotSaved();
}

CustomerSit::CustomerSit(Transform& point) : sitPoint(&point) {}
