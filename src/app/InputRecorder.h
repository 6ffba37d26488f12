// `play --record FILE`: what the person fed the game, frame by frame, with the seed, the
// content's hash and the profile the game started from, for `sim --replay` (format:
// sim/Replay.h). The input feeder reports every call it makes into the engine; the play
// loop closes each game frame with its frame time.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/Math.h"

class InputRecorder {
 public:
  ~InputRecorder();
  // Call before the game opens `savePath`, so the snapshot is the profile it starts from.
  bool Open(const std::string& path, uint64_t seed, const std::string& content, const std::string& bot,
            const std::string& savePath);
  bool ok() const { return _file != nullptr; }

  void Screen(Vec2 size, float dpi);
  void Pointer(bool down, Vec2 at);
  void Touch(int finger, int phase, Vec2 at);
  void Key(int key, bool down);
  void Axes(Vec2 axes);
  void Stick(Vec2 anchored);
  // Ends the frame's line: the frame time given to the engine, its time scale, and whether
  // the game was paused (the bot and the observer sit those frames out).
  void Frame(float realSeconds, float timeScale, bool paused);

 private:
  void Add(const std::string& item);
  FILE* _file = nullptr;
  std::string _inputs;
};
