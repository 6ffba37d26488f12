/*
 * Queues fed touches and keys and turns them into one steady picture per frame. The Feed calls
 * only append to pending lists, with FeedPointer first turning a button state into events for
 * finger 0, so GetTouch and the key queries keep their answers until BeginFrame runs. That call
 * ages the old touches, replays the queue in the order it was fed and holds back what must wait a
 * frame.
 */
#include "platform/input/Input.h"

#include <algorithm>


void Input::FeedTouch(int fingerId, TouchPhase phase, Vec2 position) {
  // BeginFrame skips Stationary events, which would lose the position; as Moved it still counts,
  // and no net movement comes out Stationary again.
  if (phase == TouchPhase::Stationary) phase = TouchPhase::Moved;
  _pending.push_back({fingerId, phase, position});
}

void Input::FeedPointer(bool pressed, Vec2 position) {
  if (pressed && !_pointerDown) {
    FeedTouch(0, TouchPhase::Began, position);
  } else if (pressed && position != _pointerPosition) {
    FeedTouch(0, TouchPhase::Moved, position);
  } else if (!pressed && _pointerDown) {
    FeedTouch(0, TouchPhase::Ended, position);
  }
  _pointerDown = pressed;
  _pointerPosition = position;
}

void Input::FeedKey(Key key, bool down) {
  // A negative key turns into a huge size_t, so this one test drops it too; Index would otherwise
  // count it as key 0.
  if (size_t(key) >= size_t(Key::Count)) return;
  _pendingKeys.push_back({key, down});
}

void Input::SetScreen(Vec2 size, float dpi) {
  _screenSize = Vec2(std::max(size.x, 1.f), std::max(size.y, 1.f));
  _dpi = dpi;
}

Input::Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= int(_touches.size())) return Touch{};
  return _touches[size_t(index)];
}

// The pointer goes stale once _touches grows or shrinks, so look the finger up again for each
// event.
Input::Touch* Input::Find(int fingerId) {
  for (auto& t : _touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void Input::BeginFrame() {
  // Age last frame's touches.
  std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0, 0);
  }

  // Apply fed events in order. A finger that went down or up in this pass keeps its later
  // events for the next frame, so a quick tap shows both its Began and its Ended.
  std::vector<Event>& later = _later;
  std::vector<int>& deferred = _deferred;
  later.clear();
  deferred.clear();
  for (const Event& e : _pending) {
    if (std::find(deferred.begin(), deferred.end(), e.fingerId) != deferred.end()) {
      later.push_back(e);
      continue;
    }
    Touch* t = Find(e.fingerId);
    switch (e.phase) {
      case TouchPhase::Began:
        if (!t) _touches.push_back({e.fingerId, TouchPhase::Began, e.position, Vec2(0, 0)});
        break;
      case TouchPhase::Moved:
        if (!t) break;
        if (t->phase != TouchPhase::Began) {
          t->deltaPosition += e.position - t->position;
          // Moves within a frame add up: 3 pixels right and then 3 left leave a delta of 0, which
          // reads Stationary.
          t->phase = t->deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        t->position = e.position;
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (!t) break;
        if (t->phase == TouchPhase::Began) {
          deferred.push_back(e.fingerId);
          later.push_back(e);
          break;
        }
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = e.phase;
        deferred.push_back(e.fingerId);  // a new press of this finger starts next frame
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
  // Held-back events now head the next frame's queue, before anything fed later.
  _pending.swap(later);

  for (auto& k : _keys) k.down = k.up = false;
  for (const KeyEvent& e : _pendingKeys) {
    KeyState& k = _keys[Index(e.key)];
    // A press and release fed together set both down and up and leave held false; a repeated press
    // while held changes nothing.
    if (e.down && !k.held) {
      k.held = true;
      k.down = true;
    } else if (!e.down && k.held) {
      k.held = false;
      k.up = true;
    }
  }
  _pendingKeys.clear();

}
