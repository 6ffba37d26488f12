// Multicast events: handlers run in subscription order. Subscribing or unsubscribing
// while the event is being raised is safe: a handler added during a raise first runs at
// the next raise, and a handler removed during a raise is not called afterwards.
#pragma once
#include <cstdint>
#include <functional>  // the handlers
#include <memory>      // shared slots outlive a removal in the middle of a raise
#include <vector>

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint32_t;

  Id Subscribe(Handler handler) {
    std::shared_ptr<Slot> slot;
    if (_spare.empty()) {
      slot = std::make_shared<Slot>();
    } else {
      slot = std::move(_spare.back());
      _spare.pop_back();
    }
    slot->id = ++_nextId;
    slot->handler = std::move(handler);
    _slots.push_back(slot);
    return slot->id;
  }
  // Makes the room of `more` later subscriptions now (one each for handlers that subscribe
  // in a frame that must not allocate), on top of room made earlier and not yet taken.
  void Reserve(size_t more) {
    for (size_t i = 0; i < more; ++i) _spare.push_back(std::make_shared<Slot>());
    _slots.reserve(_slots.size() + _spare.size());
  }
  bool Unsubscribe(Id id) {
    for (size_t i = 0; i < _slots.size(); ++i)
      if (_slots[i]->id == id && _slots[i]->alive) {
        _slots[i]->alive = false;
        if (_raising == 0) _slots.erase(_slots.begin() + long(i));
        else _sweep = true;  // erased once the outermost raise ends, so indices hold still
        return true;
      }
    return false;
  }
  void Clear() {
    for (auto& s : _slots) s->alive = false;
    if (_raising == 0) _slots.clear();
    else _sweep = true;
  }
  bool HasSubscribers() const {
    for (auto& s : _slots)
      if (s->alive) return true;
    return false;
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& s : _slots) n += s->alive ? 1 : 0;
    return n;
  }

  // Walks the list in place (a raise allocates nothing): only the handlers that were there
  // when it began, skipping any removed meanwhile.
  void Raise(Args... args) const {
    const size_t count = _slots.size();
    if (count == 0) return;
    ++_raising;
    for (size_t i = 0; i < count && i < _slots.size(); ++i) {
      if (!_slots[i]->alive) continue;
      std::shared_ptr<Slot> hold = _slots[i];  // the handler may drop the last other owner
      hold->handler(args...);
    }
    if (--_raising == 0 && _sweep) {
      _sweep = false;
      std::erase_if(_slots, [](const std::shared_ptr<Slot>& s) { return !s->alive; });
    }
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Slot {
    Id id = 0;
    bool alive = true;
    Handler handler;
  };
  mutable std::vector<std::shared_ptr<Slot>> _slots;  // swept of removed slots after a raise
  std::vector<std::shared_ptr<Slot>> _spare;          // made by Reserve, taken by Subscribe
  Id _nextId = 0;
  mutable int _raising = 0;
  mutable bool _sweep = false;
};
