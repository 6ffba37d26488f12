/*
 * Registers the type as a Component with no fields of its own.
 */
#include "platform/StateMachineBehaviour.h"

NC_REGISTER(StateMachineBehaviour, Component) {}
