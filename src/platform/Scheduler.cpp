/*
 * Accepts both of the frame's calls and runs nothing in either.
 */
#include "platform/Scheduler.h"

void Scheduler::Advance(float, float) {}
void Scheduler::RunEndOfFrame() {}
