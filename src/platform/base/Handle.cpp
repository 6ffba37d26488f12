#include "platform/base/Handle.h"

ObjectRegistry* ObjectRegistry::current = nullptr;

Handle ObjectRegistry::Add(Object* object) {
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.push_back({});
  }
  Slot& s = _slots[index];
  s.object = object;
  // Generations start at 1 and skip 0 on wrap so a stale id never reads as live.
  if (++s.generation == 0) s.generation = 1;
  ++_live;
  return {index, s.generation};
}

void ObjectRegistry::Remove(Handle h) {
  if (h.index >= _slots.size() || _slots[h.index].generation != h.generation) return;
  _slots[h.index].object = nullptr;
  // Bump now so any Ref still holding h reads as none even before the slot is reused.
  if (++_slots[h.index].generation == 0) _slots[h.index].generation = 1;
  _free.push_back(h.index);
  --_live;
}

Object::Object() {
  if (ObjectRegistry::current) _handle = ObjectRegistry::current->Add(this);
}

Object::~Object() {
  if (ObjectRegistry::current && !_handle.IsNone()) ObjectRegistry::current->Remove(_handle);
}
