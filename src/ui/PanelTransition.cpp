/*
 * Registers the two states of a transition as named fields.
 */
#include "ui/PanelTransition.h"

NC_RECORD_DEFINE(PanelTransition) {
  b.Field("oldState", &PanelTransition::oldState);
  b.Field("newState", &PanelTransition::newState);
}
