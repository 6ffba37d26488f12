/*
 * Registers the finish marker, which has no fields to bind.
 */
#include "levels/FinishController.h"

NC_REGISTER(FinishController, Component) {}
