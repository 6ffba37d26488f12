// Starting the game from a content folder: named resources, the club, engine settings.
// Shared by the simulator and the desktop front-end so both boot the club the same way.
#pragma once
#include <string>
#include <vector>

class Context;

// Loads `contentDir` into the context's scene and applies settings.json; prints every
// content problem to stderr. False: the game must not start. `overrides` are --set
// TARGET=VALUE changes (sim/Overrides.h), checked with the content.
bool BootGame(Context& ctx, const std::string& contentDir, const std::vector<std::string>& overrides = {});
