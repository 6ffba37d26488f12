/*
 * Accepts a step of any length and moves nothing.
 */
#include "platform/Physics.h"

void Physics::Step(float) {}
