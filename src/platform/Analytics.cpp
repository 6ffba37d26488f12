/*
 * Takes a path and a flush call, and acts on neither.
 */
#include "platform/Analytics.h"

Analytics::Analytics(const std::string&) {}
void Analytics::Flush() {}
