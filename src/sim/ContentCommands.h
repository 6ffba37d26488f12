// `nightclub check DIR` and `nightclub schema [--json]`.
#pragma once
#include <string>

// Loads and validates a content folder without running a frame; prints every problem,
// then a summary line. 0 when clean (warnings allowed), 1 otherwise.
int RunCheck(const std::string& dir);
// Every component class with its fields (name, type, default, saved), Markdown or JSON.
int RunSchema(bool json);
