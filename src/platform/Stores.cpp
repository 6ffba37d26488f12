/*
 * Takes a path and a log but keeps neither; Commit writes nothing.
 */
#include "platform/Stores.h"

Stores::Stores(const std::string&, Log&) {}
Stores::~Stores() = default;
void Stores::Commit() {}
