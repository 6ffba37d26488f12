/*
 * Ties each waiter kind's name to its number, matching the enum.
 */
#include "staff/WaiterType.h"

#include "platform/core/FieldRegistry.h"

NC_ENUM_DEFINE(WaiterType, {"Drink", 0}, {"Chip", 1}, {"Ticket", 2})
