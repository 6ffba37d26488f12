/*
 * Copies, fingerprints and rewrites values through their type descriptors, without knowing their
 * C++ types. Copy, Hash and VisitRefs share one pattern: switch on the kind, act on a leaf,
 * recurse into lists, maps and records. Maps are reached through their two serialised lists, so
 * beforeSave has to run before those lists are read and afterLoad once they have been changed.
 * CopyComponent and RemapRefs apply these walks to the registered fields of a whole component.
 */
#include "platform/core/FieldOps.h"

#include <cstring>
#include <string>

#include "platform/core/Component.h"

namespace fields {

void Copy(const TypeDesc& t, void* dst, const void* src) {
  switch (t.kind) {
    case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
    case FieldKind::Int:
    case FieldKind::Enum: *static_cast<int32_t*>(dst) = *static_cast<const int32_t*>(src); break;
    case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
    case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src); break;
    case FieldKind::Vec2: *static_cast<Vec2*>(dst) = *static_cast<const Vec2*>(src); break;
    case FieldKind::Vec3: *static_cast<Vec3*>(dst) = *static_cast<const Vec3*>(src); break;
    case FieldKind::Quat: *static_cast<Quat*>(dst) = *static_cast<const Quat*>(src); break;
    case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
    // Copies the handle only, so both values refer to the same object until RemapRefs redirects
    // one.
    case FieldKind::Ref: t.setRef(dst, t.getRef(src)); break;
    case FieldKind::List: {
      size_t n = t.size(src);
      // Sized first so that every `at(dst, i)` below exists; surplus elements in dst are dropped.
      t.resize(dst, n);
      void* s = const_cast<void*>(src);  // `at` is non-const; src is only read
      for (size_t i = 0; i < n; ++i) Copy(*t.element, t.at(dst, i), t.at(s, i));
      break;
    }
    case FieldKind::Map: {
      void* s = const_cast<void*>(src);
      t.beforeSave(s);
      Copy(*t.keysList, t.keyList(dst), t.keyList(s));
      Copy(*t.valuesList, t.valueList(dst), t.valueList(s));
      t.afterLoad(dst);
      break;
    }
    case FieldKind::Record:
      for (const FieldInfo& f : t.record->fields) Copy(*f.type, f.access(dst), f.access(const_cast<void*>(src)));
      break;
  }
}

namespace {
// The save framework fingerprints every saved field each frame, so this takes eight bytes a
// step rather than one. Each step (xor, odd multiply, xor-shift) is one-to-one in `h`: two
// values of one layout that differ in a single word always fingerprint apart.
void MixWord(uint64_t& h, uint64_t w) {
  h = (h ^ w) * 0x9e3779b97f4a7c15ull;
  // The multiplication carries changes only towards higher bits; the shift brings them back down.
  h ^= h >> 29;
}
void Mix(uint64_t& h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    // memcpy because `p` need not be aligned for a 64-bit read.
    std::memcpy(&w, p, 8);
    MixWord(h, w);
  }
  // The tail is padded with zeros: 20 bytes become two full words and one holding the last 4.
  if (n) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    MixWord(h, w);
  }
}
void Hash(uint64_t& h, const TypeDesc& t, const void* v) {
  switch (t.kind) {
    case FieldKind::Bool: Mix(h, v, sizeof(bool)); break;
    case FieldKind::Int:
    case FieldKind::Enum: Mix(h, v, sizeof(int32_t)); break;
    // Hashed by its bytes, so 0.0 and -0.0 fingerprint apart although they compare equal.
    case FieldKind::Float: Mix(h, v, sizeof(float)); break;
    case FieldKind::String: {
      auto& str = *static_cast<const std::string*>(v);
      size_t n = str.size();
      // The length separates strings that the zero padding would make alike, such as "a" and "a"
      // followed by a zero byte.
      Mix(h, &n, sizeof n);
      Mix(h, str.data(), n);
      break;
    }
    case FieldKind::Vec2: Mix(h, v, sizeof(Vec2)); break;
    case FieldKind::Vec3: Mix(h, v, sizeof(Vec3)); break;
    case FieldKind::Quat: Mix(h, v, sizeof(Quat)); break;
    case FieldKind::Color: Mix(h, v, sizeof(Color)); break;
    case FieldKind::Ref: {
      Handle r = t.getRef(v);
      Mix(h, &r, sizeof r);
      break;
    }
    case FieldKind::List: {
      size_t n = t.size(v);
      // Without the count, neighbouring lists [1], [2, 3] and [1, 2], [3] would feed in the same
      // words.
      Mix(h, &n, sizeof n);
      void* p = const_cast<void*>(v);  // `at` is non-const; the value is only read
      for (size_t i = 0; i < n; ++i) Hash(h, *t.element, t.at(p, i));
      break;
    }
    case FieldKind::Map: {
      void* p = const_cast<void*>(v);
      t.beforeSave(p);  // brings the two lists in step with the map
      Hash(h, *t.keysList, t.keyList(p));
      Hash(h, *t.valuesList, t.valueList(p));
      break;
    }
    case FieldKind::Record:
      for (const FieldInfo& f : t.record->fields) Hash(h, *f.type, f.access(const_cast<void*>(v)));
      break;
  }
}
}  // namespace

// Differing results prove a change; equal ones only make it unlikely.
uint64_t Fingerprint(const TypeDesc& type, const void* value) {
  uint64_t h = 0xcbf29ce484222325ull;
  Hash(h, type, value);
  return h;
}

void CopyComponent(const Component& src, Component& dst) {
  auto* s = const_cast<Component*>(&src);
  // src's class supplies the accessors for both sides, and they cast the owner to that class,
  // hence the need for the same class.
  for (const FieldInfo* f : src.GetClass().AllFields()) Copy(*f->type, f->access(&dst), f->access(s));
}

// `visit` gets the address of the reference itself and may overwrite it. It must not resize a list
// being walked, whose size is read once.
void VisitRefs(const TypeDesc& t, void* v, const std::function<void(const TypeDesc&, void*)>& visit) {
  switch (t.kind) {
    case FieldKind::Ref: visit(t, v); break;
    case FieldKind::List: {
      size_t n = t.size(v);
      for (size_t i = 0; i < n; ++i) VisitRefs(*t.element, t.at(v, i), visit);
      break;
    }
    case FieldKind::Map:
      t.beforeSave(v);
      VisitRefs(*t.keysList, t.keyList(v), visit);
      VisitRefs(*t.valuesList, t.valueList(v), visit);
      // The visitor may have changed keys or values in the lists, so the map is rebuilt from them.
      t.afterLoad(v);
      break;
    case FieldKind::Record:
      for (const FieldInfo& f : t.record->fields) VisitRefs(*f.type, f.access(v), visit);
      break;
    default: break;
  }
}

// `remap` is also called for empty handles and has to cope with them.
void RemapRefs(Component& c, const std::function<Handle(Handle)>& remap) {
  for (const FieldInfo* f : c.GetClass().AllFields())
    VisitRefs(*f->type, f->access(&c), [&](const TypeDesc& t, void* p) { t.setRef(p, remap(t.getRef(p))); });
}

}  // namespace fields
