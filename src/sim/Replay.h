// Recorded play played back headless. `play --record FILE` writes, `sim --replay FILE`
// reads. JSON lines:
//
//   {"recording":1,"seed":1,"content":"content","content_hash":"...","bot":"none",
//    "save":"<base64 of the profile at start>"|null,"save_wal":...|null}
//   {"dt":0.016667,"scale":1,"in":[["pointer",1,360,420],["key",3,1]]}   one per game frame
//
// A frame's inputs are what the front-end fed the engine before that frame, in order:
//   ["screen",w,h,dpi] ["pointer",down,x,y] ["touch",finger,phase,x,y] ["key",key,down]
//   ["axes",x,y] (keys deflecting the stick) ["stick",x,y] (the stick brought to the finger)
// "p":1 marks a frame run while the game was paused (the front-end skips the bot and its
// observation then, and so does the replay). The profile the game started from travels
// inside, so a player's report replays from where they were.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SimOptions;

// Every file of the content folder (paths and bytes) and the --set overrides, hashed.
std::string ContentHash(const std::string& dir, const std::vector<std::string>& overrides = {});

std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& bytes);

// `sim --replay FILE`: exit 0, 1 (cannot read, content differs, cannot start) or 3.
int RunReplay(const SimOptions& options);
