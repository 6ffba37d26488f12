/*
 * Registers the behaviour base class, which has no fields of its own.
 */
#include "platform/view/StateMachineBehaviour.h"

NC_REGISTER(StateMachineBehaviour, Component) {}
