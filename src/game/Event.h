// Multicast events: handlers run in subscription order. Subscribing or unsubscribing
// while the event is being raised is safe: a handler added during a raise first runs at
// the next raise, and a handler removed during a raise is not called afterwards.
#pragma once
#include <cstdint>
#include <functional>  // the handlers
#include <memory>      // shared slots keep a raise's snapshot valid
#include <vector>

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint32_t;

  Id Subscribe(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->id = ++_nextId;
    slot->handler = std::move(handler);
    _slots.push_back(slot);
    return slot->id;
  }
  bool Unsubscribe(Id id) {
    for (size_t i = 0; i < _slots.size(); ++i)
      if (_slots[i]->id == id) {
        _slots[i]->alive = false;
        _slots.erase(_slots.begin() + long(i));
        return true;
      }
    return false;
  }
  void Clear() {
    for (auto& s : _slots) s->alive = false;
    _slots.clear();
  }
  bool HasSubscribers() const { return !_slots.empty(); }
  size_t Count() const { return _slots.size(); }

  void Raise(Args... args) const {
    if (_slots.empty()) return;
    auto snapshot = _slots;  // handlers may change the list
    for (auto& s : snapshot)
      if (s->alive) s->handler(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Slot {
    Id id = 0;
    bool alive = true;
    Handler handler;
  };
  std::vector<std::shared_ptr<Slot>> _slots;
  Id _nextId = 0;
};
