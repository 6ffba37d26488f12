/*
 * Accepts the call at the start of a frame and changes nothing.
 */
#include "platform/Input.h"

void Input::BeginFrame() {}
