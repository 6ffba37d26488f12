#include "save/SaveManager.h"

#include "platform/core/FieldCodec.h"
#include "platform/core/FieldOps.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "save/SaveData.h"

namespace Save {

namespace {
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
  std::vector<uint64_t> hash;    // fingerprint of the value `last` was encoded from
  std::vector<bool> unreadable;  // the store holds a value that did not fit: keep it until the field changes
};

struct State {
  Ref<SaveManager> instance;
  bool wired = false;
  std::vector<Tracked> tracked;  // creation order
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
    t.hash.push_back(fields::Fingerprint(*f->type, value));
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
    t->hash[i] = fields::Fingerprint(*f.type, value);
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
      const FieldInfo& f = *fieldsOf[i];
      void* value = FieldOf(*c, f);
      // Most fields do not change in most frames: a fingerprint tells so without encoding,
      // and a changed one goes to the store, which skips a value equal to the stored one.
      uint64_t h = fields::Fingerprint(*f.type, value);
      if (h == t.hash[i]) continue;
      t.hash[i] = h;
      store.Set(t.keys[i], *f.type, value);  // refused once per change, not every frame
      t.unreadable[i] = false;
    }
  }
}

}  // namespace Save
