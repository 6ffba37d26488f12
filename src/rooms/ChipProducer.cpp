/*
 * Registers the component with no fields of its own.
 */
#include "rooms/ChipProducer.h"

NC_REGISTER(ChipProducer, Component) {}
