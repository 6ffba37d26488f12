/*
 * Gives each holder value its text name; the pairs must stay in step with the enum.
 */
#include "collectables/CollectableHolder.h"

#include "platform/core/FieldRegistry.h"

NC_ENUM_DEFINE(CollectableHolder, {"None", 0}, {"PlayerCarrier", 1}, {"CollectingArea", 2}, {"Waiter", 3},
               {"Drinking", 4}, {"Bartender", 5}, {"CollectPoint", 6}, {"Transporter", 7})
