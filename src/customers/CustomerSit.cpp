/*
 * Registers the fields of a place: the point is saved, while its occupant and its free flag are
 * runtime state.
 */
#include "customers/CustomerSit.h"

#include "customers/CustomerController.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/Transform.h"

NC_RECORD_DEFINE(CustomerSit) {
  b.Field("isEmpty", &CustomerSit::isEmpty).NotSaved();
  b.Field("sitPoint", &CustomerSit::sitPoint);
  b.Field("customerController", &CustomerSit::customerController).NotSaved();
}

CustomerSit::CustomerSit(Transform& point) : sitPoint(&point) {}
