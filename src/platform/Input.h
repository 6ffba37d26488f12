// Touch, joystick and keys, fed by the front-end, the bot or a test.
#pragma once

class Input {
 public:
  void BeginFrame();  // frame step 2: advances touch phases
};
