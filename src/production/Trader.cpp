/*
 * Registers Trader as a component with an empty field list.
 */
#include "production/Trader.h"

NC_REGISTER(Trader, Component) {}
