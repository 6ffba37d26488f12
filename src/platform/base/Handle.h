// Generation-checked ids for engine objects. Anything the logic keeps past a frame
// (tween targets, seat owners, stack items) holds a Ref, never a raw pointer: a Ref to a
// destroyed object reads as none instead of pointing at freed memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means "no object"
  bool IsNone() const { return generation == 0; }
  bool operator==(const Handle&) const = default;
  bool operator<(const Handle& o) const { return index < o.index || (index == o.index && generation < o.generation); }
};

// Slot table of live objects; one per program context.
class ObjectRegistry {
 public:
  Handle Add(Object* object);
  void Remove(Handle h);
  Object* Resolve(Handle h) const {
    if (h.generation == 0 || h.index >= _slots.size()) return nullptr;
    const Slot& s = _slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
  }
  size_t LiveCount() const { return _live; }
  static ObjectRegistry* current;  // the running context's registry

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
  };
  size_t _live = 0;
  std::vector<Slot> _slots;
  std::vector<uint32_t> _free;
};

// Base of everything a Handle can name.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return _handle; }

 private:
  Handle _handle;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* t) : _h(t ? t->handle() : Handle{}) {}
  Ref(const T& t) : _h(t.handle()) {}
  static Ref FromHandle(Handle h) {
    Ref r;
    r._h = h;
    return r;
  }
  T* Get() const {
    return ObjectRegistry::current ? static_cast<T*>(ObjectRegistry::current->Resolve(_h)) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  Handle handle() const { return _h; }
  void Reset() { _h = {}; }
  bool operator==(const Ref& o) const { return _h == o._h; }
  bool operator==(const T* t) const { return Get() == t; }

 private:
  Handle _h;
};
