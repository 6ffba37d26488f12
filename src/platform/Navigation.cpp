/*
 * Accepts the update call and ignores its time step.
 */
#include "platform/Navigation.h"

void Navigation::Update(float) {}
