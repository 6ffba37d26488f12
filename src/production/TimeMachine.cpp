/*
 * Registers TimeMachine as a component with an empty field list.
 */
#include "production/TimeMachine.h"

NC_REGISTER(TimeMachine, Component) {}
