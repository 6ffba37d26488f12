// Options of `nightclub play`.
#pragma once
#include <cstdint>
#include <string>

struct PlayOptions {
  std::string content = "content";
  std::string save;        // empty: the player's profile
  std::string bot;         // empty: the person plays; "greedy": watch the bot
  std::string screenshot;  // with frames: write the last frame as PNG and exit
  std::string shots;       // render the fixed set of scenes into this folder and exit
  int frames = 0;          // 0: run until the window closes
  // Scripted finger for tests: "X0,Y0,X1,Y1,START,END" in window pixels from the top
  // left: down at (X0,Y0) on frame START, slid to (X1,Y1) over 10 frames, up on END.
  std::string drag;
  int speed = 1;           // game frames per drawn frame
  int width = 720, height = 1280;
  bool fullscreen = false;
  uint64_t seed = 1;
};

int RunPlay(const PlayOptions& options);
