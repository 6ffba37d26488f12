/*
 * Registers the dancer as a component type with no fields.
 */
#include "rooms/PoleDancer.h"

NC_REGISTER(PoleDancer, Component) {}
