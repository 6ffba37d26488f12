#include "save/SaveManager.h"

#include <cstring>
#include <unordered_map>

#include "platform/core/FieldCodec.h"
#include "platform/core/FieldOps.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "save/SaveData.h"

namespace Save {

namespace {
// The bytes that make up a value of a plain layout, as (offset, size) spans: numbers,
// vectors and records of them. Padding between record fields is left out.
struct Layout {
  struct Span {
    uint32_t offset, size;
  };
  bool known = false;  // a record's offsets are read off its first instance
  bool plain = false;
  std::vector<Span> spans;
  uint32_t bytes = 0;  // sum of the spans
  bool whole = false;  // one span from offset 0: n contiguous elements compare as one block
  size_t stride = 0;   // distance between two list elements, once a list of two showed it
};

size_t FixedSize(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return sizeof(bool);
    case FieldKind::Int:
    case FieldKind::Enum:
    case FieldKind::Float: return 4;
    case FieldKind::Vec2: return sizeof(Vec2);
    case FieldKind::Vec3: return sizeof(Vec3);
    case FieldKind::Quat: return sizeof(Quat);
    case FieldKind::Color: return sizeof(Color);
    default: return 0;
  }
}

// A copy of a value's bytes, kept in place when it is short (most saved fields are a few
// numbers): the frame's comparison then reads no memory beyond the list it is kept in.
class Bytes {
 public:
  static constexpr size_t kInPlace = 32;
  void clear() { _size = 0; }
  void reserve(size_t n) { _heap.reserve(n); }  // made at load, so a growing list does not allocate later
  void append(const unsigned char* p, size_t n) {
    size_t end = _size + n;
    if (end > kInPlace) {
      if (_heap.size() < end) _heap.resize(end);  // within the room reserved at load: no allocation
      if (_size <= kInPlace) std::memcpy(_heap.data(), _small, _size);  // moving out of place
      std::memcpy(_heap.data() + _size, p, n);
    } else {
      std::memcpy(_small + _size, p, n);
    }
    _size = end;
  }
  const unsigned char* data() const { return _size > kInPlace ? _heap.data() : _small; }

 private:
  unsigned char _small[kInPlace];
  size_t _size = 0;
  std::vector<unsigned char> _heap;  // used while the copy is longer than kInPlace
};

// How the end-of-frame step tells whether a field changed: a plain value (or a list of
// plain elements) against a copy of its bytes, anything else (text, maps) by fingerprint.
struct Seen {
  void* value = nullptr;  // the field inside its component (components never move)
  const TypeDesc* type = nullptr;
  Layout* layout = nullptr;  // the value's (or a list element's); nullptr: fingerprinted
  bool list = false;
  Bytes bytes;       // plain: what was last loaded or written
  uint64_t hash = 0;  // otherwise: its fingerprint
};

// What each live saved component last loaded or wrote, field by field (encoded), so the
// end-of-frame step can tell which fields changed. Components are few and small.
struct Tracked {
  Ref<Save::SaveData> component;
  // The component as it was when it loaded: read only as a hint for the cache (a prefetch
  // of memory that was freed is harmless), every use goes through `component`.
  const void* at = nullptr;
  std::vector<const FieldInfo*> fields;  // SavedFields of its class, listed once
  std::string name;                      // the object's name the keys were made from
  std::vector<std::string> keys;         // store key of each field
  // The encoded value last loaded or written; consulted only while the stored value is
  // unreadable (the end-of-frame step tells changes apart through `seen` alone).
  std::vector<std::string> last;
  std::vector<Seen> seen;        // the value `last` was encoded from, as it is compared
  std::vector<bool> unreadable;  // the store holds a value that did not fit: keep it until the field changes
};

struct State {
  Ref<SaveManager> instance;
  bool wired = false;
  std::vector<Tracked> tracked;  // creation order
  std::unordered_map<const TypeDesc*, Layout> layouts;  // node-based: Seen keeps pointers
};

State& S() { return Ctx().Statics<State>(); }

bool HoldsReference(const TypeDesc& t) {
  switch (t.kind) {
    case FieldKind::Ref: return true;
    case FieldKind::List: return HoldsReference(*t.element);
    case FieldKind::Map: return HoldsReference(*t.key) || HoldsReference(*t.element);
    case FieldKind::Record:
      for (const FieldInfo& f : t.record->fields)
        if (HoldsReference(*f.type)) return true;
      return false;
    default: return false;
  }
}

void* FieldOf(Save::SaveData& c, const FieldInfo& f) { return f.access(static_cast<Component*>(&c)); }

std::string Encoded(const FieldInfo& f, void* value) {
  if (f.type->kind == FieldKind::Map && f.type->beforeSave) f.type->beforeSave(value);  // map -> its two lists
  return fields::EncodeText(*f.type, value);
}

// The layout of values of type `t`; a record's is read off `instance` the first time one is
// at hand (nullptr: not yet).
Layout* LayoutOf(const TypeDesc& t, const void* instance) {
  Layout& l = S().layouts[&t];
  if (l.known) return &l;
  if (size_t n = FixedSize(t.kind)) {
    l.spans = {{0, uint32_t(n)}};
  } else if (t.kind == FieldKind::Record) {
    if (!instance) return &l;
    auto* base = static_cast<const unsigned char*>(instance);
    for (const FieldInfo& f : t.record->fields) {
      size_t size = FixedSize(f.type->kind);
      auto* at = static_cast<const unsigned char*>(f.access(const_cast<void*>(instance)));
      if (!size || at < base || at - base > 4096) {  // not a plain record: fingerprinted
        l.spans.clear();
        l.known = true;
        return &l;
      }
      l.spans.push_back({uint32_t(at - base), uint32_t(size)});
    }
  } else {
    l.known = true;  // text, maps, nested lists
    return &l;
  }
  l.known = l.plain = true;
  for (const Layout::Span& sp : l.spans) l.bytes += sp.size;
  l.whole = l.spans.size() == 1 && l.spans[0].offset == 0;
  return &l;
}

// Room for the copy up front, so a list that grows in play (the carried stack) does not
// allocate in the frame that saves it.
constexpr size_t kListRoom = 512;

void Take(Seen& s) {
  if (!s.layout) {
    s.hash = fields::Fingerprint(*s.type, s.value);
    return;
  }
  s.bytes.clear();
  auto put = [&](const void* elem) {
    for (const Layout::Span& sp : s.layout->spans) s.bytes.append(static_cast<const unsigned char*>(elem) + sp.offset, sp.size);
  };
  if (!s.list) return put(s.value);
  uint32_t n = uint32_t(s.type->size(s.value));
  s.bytes.append(reinterpret_cast<const unsigned char*>(&n), sizeof n);
  for (uint32_t i = 0; i < n; ++i) put(s.type->at(s.value, i));
}

// memcmp for the few bytes of a field, without a call.
inline bool SameBytes(const unsigned char* a, const void* bv, size_t n) {
  auto* b = static_cast<const unsigned char*>(bv);
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; n; --n, ++a, ++b)
    if (*a != *b) return false;
  return true;
}

// True when the value still has the bytes `s` holds; no copy is made.
bool Unchanged(Seen& s) {
  if (!s.layout) return fields::Fingerprint(*s.type, s.value) == s.hash;
  // An element layout read meanwhile off another list turned out not plain: hash from now on.
  if (s.layout->known && !s.layout->plain) return false;
  Layout& l = *s.layout;
  const unsigned char* p = s.bytes.data();
  auto same = [&](const void* elem) {
    for (const Layout::Span& sp : l.spans) {
      if (!SameBytes(p, static_cast<const unsigned char*>(elem) + sp.offset, sp.size)) return false;
      p += sp.size;
    }
    return true;
  };
  if (!s.list) return same(s.value);
  size_t n = s.type->size(s.value);
  uint32_t was;
  std::memcpy(&was, p, sizeof was);
  if (n != was) return false;
  p += sizeof was;
  if (n == 0) return true;
  void* first = s.type->at(s.value, 0);
  // A vector's elements are one block: with no padding to skip, one comparison covers all.
  if (l.whole && n >= 2 && l.stride == 0)
    l.stride = size_t(static_cast<unsigned char*>(s.type->at(s.value, 1)) - static_cast<unsigned char*>(first));
  if (l.whole && (n == 1 || l.stride == l.bytes)) return SameBytes(p, first, n * l.bytes);
  for (size_t i = 0; i < n; ++i)
    if (!same(s.type->at(s.value, i))) return false;
  return true;
}

Seen Watch(const FieldInfo& f, void* value) {
  Seen s;
  s.value = value;
  s.type = f.type;
  const TypeDesc& t = *f.type;
  if (t.kind == FieldKind::List) {
    s.list = true;
    s.layout = LayoutOf(*t.element, t.size(value) ? t.at(value, 0) : nullptr);
    if (s.layout->known && !s.layout->plain) s.layout = nullptr;
    s.bytes.reserve(kListRoom);
  } else {
    s.layout = LayoutOf(t, value);
    if (!s.layout->plain) s.layout = nullptr;
  }
  return s;
}

// A list of records whose layout was not known yet (the list was empty): read it now, off
// its first element. One that is not plain is fingerprinted from now on.
void Resolve(Seen& s) {
  if (!s.layout || s.layout->plain) return;
  if (!s.layout->known && s.type->size(s.value) > 0) LayoutOf(*s.type->element, s.type->at(s.value, 0));
  if (s.layout->known && !s.layout->plain) s.layout = nullptr;
}

Tracked* Find(const Save::SaveData& c) {
  for (Tracked& t : S().tracked)
    if (t.component.handle() == c.handle()) return &t;
  return nullptr;
}
}  // namespace

// First of all components, so that the subscriptions exist before any saved component.
NC_REGISTER(SaveManager, Component) { b.Priority(-1000); }

SaveManager* SaveManager::Instance() { return S().instance.Get(); }

void SaveManager::Awake() {
  State& s = S();
  if (!s.wired) {
    // Class-level and program-long: teardown saves still work after this object is gone.
    s.wired = true;
    Save::SaveData::Class().OnDestroyed.Subscribe([](Save::SaveData* d) { SaveManager::SaveData(d); });
    Save::SaveData::Class().OnCreated.Subscribe([](Save::SaveData* d) { SaveManager::LoadSaveData(d); });
    Ctx().AddEndOfFrameHook([] { SaveManager::WriteChangedFields(); });
  }
  s.instance = this;
}

std::vector<const FieldInfo*> SaveManager::SavedFields(const ClassInfo& cls) {
  std::vector<const FieldInfo*> out;
  for (const FieldInfo* f : cls.AllFields())
    if (f->saved && !HoldsReference(*f->type)) out.push_back(f);
  return out;
}

std::string SaveManager::KeyOf(const Save::SaveData& saveData, const FieldInfo& field) {
  return saveData.gameObject().name + field.name;
}

void SaveManager::LoadSaveData(Save::SaveData* saveData) {
  if (!saveData) return;
  SaveStore& store = Ctx().stores().save();
  Tracked t;
  t.component = saveData;
  t.at = saveData;
  t.fields = SavedFields(saveData->GetClass());
  t.name = saveData->gameObject().name;
  const auto& fieldsOf = t.fields;
  for (const FieldInfo* f : fieldsOf) {
    void* value = FieldOf(*saveData, *f);
    std::string key = KeyOf(*saveData, *f);
    t.keys.push_back(key);
    bool unreadable = false;
    switch (store.Get(key, *f, value)) {  // the field's bounds too
      case SaveStore::LoadResult::Loaded: break;
      case SaveStore::LoadResult::Missing: store.Set(key, *f->type, value); break;
      case SaveStore::LoadResult::Mismatch: unreadable = true; break;  // the store wrote the error line
    }
    t.last.push_back(Encoded(*f, value));
    t.seen.push_back(Watch(*f, value));
    Take(t.seen.back());
    t.unreadable.push_back(unreadable);
  }
  if (Tracked* old = Find(*saveData)) *old = std::move(t);
  else S().tracked.push_back(std::move(t));
}

void SaveManager::SaveData(Save::SaveData* saveData) {
  if (!saveData) return;
  saveData->BeforeSave();
  SaveStore& store = Ctx().stores().save();
  Tracked* t = Find(*saveData);
  if (!t) {  // never loaded (created before the manager): keys made for this one write
    for (const FieldInfo* f : SavedFields(saveData->GetClass())) store.Set(KeyOf(*saveData, *f), *f->type, FieldOf(*saveData, *f));
    return;
  }
  // A tracked component saves through the field list and keys made when it loaded, so an
  // explicit save in a running frame builds no strings.
  if (saveData->gameObject().name != t->name) {
    t->name = saveData->gameObject().name;
    for (size_t i = 0; i < t->fields.size(); ++i) t->keys[i] = KeyOf(*saveData, *t->fields[i]);
  }
  for (size_t i = 0; i < t->fields.size(); ++i) {
    const FieldInfo& f = *t->fields[i];
    void* value = FieldOf(*saveData, f);
    if (t->unreadable[i]) {
      std::string now = Encoded(f, value);
      if (now == t->last[i]) continue;  // unchanged content value: keep what is stored
      t->last[i] = std::move(now);
    }
    store.Set(t->keys[i], *f.type, value);  // a refused value was reported by the store
    Resolve(t->seen[i]);
    Take(t->seen[i]);
    t->unreadable[i] = false;
  }
}

void SaveManager::WriteChangedFields() {
  State& s = S();
  SaveStore& store = Ctx().stores().save();
  bool gone = false;
  // The components lie all over the heap and the step is bound by fetching them: ask for
  // a few ahead while the current one is compared.
  constexpr size_t kAhead = 4;
  for (size_t n = 0; n < s.tracked.size() && n < kAhead; ++n) __builtin_prefetch(s.tracked[n].at);
  for (size_t n = 0; n < s.tracked.size(); ++n) {
    if (n + kAhead < s.tracked.size()) __builtin_prefetch(s.tracked[n + kAhead].at);
    Tracked& t = s.tracked[n];
    Save::SaveData* c = t.component.Get();
    if (!c) {
      gone = true;
      continue;
    }
    // One destroyed this frame is written here too, and again by its destruction just
    // after, before the commit: skipping it would cost a look at its object every frame.
    c->BeforeSave();
    const auto& fieldsOf = t.fields;
    bool named = false;
    for (size_t i = 0; i < fieldsOf.size() && i < t.keys.size(); ++i) {
      // Most fields do not change in most frames: comparing the value's bytes with the
      // copy tells so without encoding or hashing, and a changed one goes to the store,
      // which skips a value equal to the stored one.
      Seen& seen = t.seen[i];
      if (Unchanged(seen)) continue;
      // A renamed object's fields go under the new keys: looked at only when one is
      // written, which is the only time the keys are used.
      if (!named && c->gameObject().name != t.name) {
        t.name = c->gameObject().name;
        for (size_t k = 0; k < fieldsOf.size() && k < t.keys.size(); ++k) t.keys[k] = KeyOf(*c, *fieldsOf[k]);
      }
      named = true;
      store.Set(t.keys[i], *seen.type, seen.value);  // refused once per change, not every frame
      Resolve(seen);
      Take(seen);
      t.unreadable[i] = false;
    }
  }
  // Drop components that are gone; their destruction already saved them.
  if (gone) std::erase_if(s.tracked, [](const Tracked& t) { return !t.component; });
}

}  // namespace Save
