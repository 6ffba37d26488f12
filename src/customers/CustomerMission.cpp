/*
 * Registers a mission's fields by name and builds the copy that a customer runs.
 */
#include "customers/CustomerMission.h"

#include "platform/core/FieldRegistry.h"
#include "platform/core/Transform.h"

NC_RECORD_DEFINE(CustomerMission) {
  b.Field("missionType", &CustomerMission::missionType);
  b.Field("delay", &CustomerMission::delay);
  b.Field("destination", &CustomerMission::destination);
  b.Field("requestedItems", &CustomerMission::requestedItems);
}

CustomerMission CustomerMission::Copy(const CustomerMission& source) {
  CustomerMission m;
  m.missionType = source.missionType;
  m.delay = source.delay;
  // Both refer to the same Transform until a seat mission gives the copy its own destination.
  m.destination = source.destination;
  return m;
}
