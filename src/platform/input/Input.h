// Touches, keys and the screen as the game sees them. The front-end, the bot and tests
// feed the same calls; whatever is fed between two frames is applied at the next frame's
// input step (BeginFrame), so the logic sees one consistent picture for a whole frame.
//
// Screen positions are pixels from the bottom-left corner, y up. Touches are kept in the
// order they went down: index 0 is the first touch. A touch that goes down and up between
// two frames is still seen: Began in one frame, Ended in the next.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Math.h"

class Input {
 public:
  enum class TouchPhase : int32_t { Began, Moved, Stationary, Ended, Canceled };
  enum class Key : int32_t { W, A, S, D, Up, Down, Left, Right, V, Escape, Space, Enter, Count };

  struct Touch {
    int fingerId = -1;
    TouchPhase phase = TouchPhase::Canceled;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};  // movement since the previous frame; zero in the Began frame
  };

  // ---- feeding ----
  // phase Began, Moved, Ended or Canceled (Stationary is derived). A Moved or Ended for a
  // finger that is not down, or a second Began for one that is, is ignored.
  void FeedTouch(int fingerId, TouchPhase phase, Vec2 position);
  // Mouse-style feeding of finger 0: call with the button state whenever it is known.
  void FeedPointer(bool pressed, Vec2 position);
  void FeedKey(Key key, bool down);
  void SetScreen(Vec2 sizePixels, float dpi);

  // ---- queries ----
  int touchCount() const { return int(_touches.size()); }
  // Out of range: a touch with fingerId -1 and phase Canceled.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return _touches; }
  bool GetKeyDown(Key k) const { return _keys[Index(k)].down; }  // went down this frame
  bool GetKey(Key k) const { return _keys[Index(k)].held || _keys[Index(k)].down; }
  bool GetKeyUp(Key k) const { return _keys[Index(k)].up; }
  Vec2 screenSize() const { return _screenSize; }
  float screenDpi() const { return _dpi; }

  // Frame step 2: ages last frame's touches (Began/Moved become Stationary, Ended and
  // Canceled go away), applies what was fed, then lets the UI react (button presses and
  // clicks, joysticks).
  void BeginFrame();

 private:
  struct Event {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
  };
  struct KeyEvent {
    Key key;
    bool down;
  };
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  static size_t Index(Key k) { return size_t(k) < size_t(Key::Count) ? size_t(k) : 0; }
  Touch* Find(int fingerId);

  std::vector<Event> _pending;
  std::vector<Event> _later;    // BeginFrame's events kept for the next frame (kept for its room)
  std::vector<int> _deferred;   // BeginFrame's fingers that went down or up this pass
  std::vector<KeyEvent> _pendingKeys;
  std::vector<Touch> _touches;
  KeyState _keys[size_t(Key::Count)];
  bool _pointerDown = false;  // fed state of finger 0 through FeedPointer
  Vec2 _pointerPosition{0, 0};
  Vec2 _screenSize{720, 1280};
  float _dpi = 320;
};
