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

// How the end-of-frame step tells whether a field changed: a plain value (or a list of
// plain elements) against a copy of its bytes, anything else (text, maps) by fingerprint.
struct Seen {
  void* value = nullptr;  // the field inside its component (components never move)
  const TypeDesc* type = nullptr;
  Layout* layout = nullptr;  // the value's (or a list element's); nullptr: fingerprinted
  bool list = false;
  std::vector<unsigned char> bytes;  // plain: what was last loaded or written
  uint64_t hash = 0;                 // otherwise: its fingerprint
};

// What each live saved component last loaded or wrote, field by field (encoded), so the
// end-of-frame step can tell which fields changed. Components are few and small.
struct Tracked {
  Ref<Save::SaveData> component;
  std::vector<const FieldInfo*> fields;  // SavedFields of its class, listed once
  std::string name;                      // the object's name the keys were made from
  std::vector<std::string> keys;         // store key of each field
  // The encoded value last loaded or written; consulted only while the stored value is
  // unreadable (the end-of-frame step tells changes apart by fingerprint alone).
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
    for (const Layout::Span& sp : s.layout->spans) {
      auto* p = static_cast<const unsigned char*>(elem) + sp.offset;
      s.bytes.insert(s.bytes.end(), p, p + sp.size);
    }
  };
  if (!s.list) return put(s.value);
  uint32_t n = uint32_t(s.type->size(s.value));
  auto* np = reinterpret_cast<const unsigned char*>(&n);
  s.bytes.insert(s.bytes.end(), np, np + sizeof n);
  for (uint32_t i = 0; i < n; ++i) put(s.type->at(s.value, i));
}

// True when the value still has the bytes `s` holds; no copy is made.
bool Unchanged(Seen& s) {
  if (!s.layout) return fields::Fingerprint(*s.type, s.value) == s.hash;
  // An element layout read meanwhile off another list turned out not plain: hash from now on.
  if (s.layout->known && !s.layout->plain) return false;
  const Layout& l = *s.layout;
  const unsigned char* p = s.bytes.data();
  auto same = [&](const void* elem) {
    for (const Layout::Span& sp : l.spans) {
      if (std::memcmp(p, static_cast<const unsigned char*>(elem) + sp.offset, sp.size) != 0) return false;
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
  if (l.whole && (n == 1 || static_cast<unsigned char*>(s.type->at(s.value, 1)) - static_cast<unsigned char*>(first) == l.bytes))
    return std::memcmp(p, first, n * l.bytes) == 0;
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
  // Drop components that are gone; their destruction already saved them.
  std::erase_if(s.tracked, [](const Tracked& t) { return !t.component; });
  for (size_t n = 0; n < s.tracked.size(); ++n) {
    Save::SaveData* c = s.tracked[n].component.Get();
    if (!c || c->gameObject().IsDestroyed()) continue;  // its destruction saves it
    c->BeforeSave();
    Tracked& t = s.tracked[n];
    const auto& fieldsOf = t.fields;
    if (c->gameObject().name != t.name) {  // renamed: its fields go under the new keys
      t.name = c->gameObject().name;
      for (size_t i = 0; i < fieldsOf.size() && i < t.keys.size(); ++i) t.keys[i] = KeyOf(*c, *fieldsOf[i]);
    }
    for (size_t i = 0; i < fieldsOf.size() && i < t.keys.size(); ++i) {
      // Most fields do not change in most frames: comparing the value's bytes with the
      // copy tells so without encoding or hashing, and a changed one goes to the store,
      // which skips a value equal to the stored one.
      Seen& seen = t.seen[i];
      if (Unchanged(seen)) continue;
      store.Set(t.keys[i], *seen.type, seen.value);  // refused once per change, not every frame
      Resolve(seen);
      Take(seen);
      t.unreadable[i] = false;
    }
  }
}

}  // namespace Save
