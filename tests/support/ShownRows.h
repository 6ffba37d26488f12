// What an item board's layout shows, in order: "icon count" for each row that is alive and
// switched on (a row kept idle for the next list, or destroyed, shows nothing).
#pragma once
#include <string>
#include <vector>

class GenericInGameResourceUI;
class Scene;

std::vector<std::string> ShownRows(GenericInGameResourceUI& board);

// A board named `name` with a row template (count text and icon) and no icons yet.
GenericInGameResourceUI& MakeItemBoard(Scene& scene, const char* name);
