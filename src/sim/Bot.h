// The simulator's player. It plays only through what a person has: touches on the
// screen's buttons and the joystick's axes, steering along paths from the navigation
// query. It reads the game only through public game objects.
#pragma once
#include <memory>
#include <string>

class Context;

class Bot {
 public:
  virtual ~Bot() = default;
  // "greedy" (plays as a good player would), "idle" (only taps to start); nullptr otherwise.
  static std::unique_ptr<Bot> Make(const std::string& name, Context& ctx);
  virtual void BeforeFrame() = 0;
  // What the bot is doing now, for the trace ("collect StarterPile"); read every frame,
  // so it is handed out without a copy.
  virtual const std::string& activity() const = 0;
};
