/*
 * Answers lookups in the type metadata: enumeration names and values, the fields along a class's
 * base chain, and classes by name. It also defines the descriptors of the basic types, each built
 * on first request and then shared by address.
 */
#include "platform/core/FieldRegistry.h"

#include <algorithm>
#include <map>

#include "platform/core/Component.h"

// The first entry wins if two names share a number.
const char* EnumInfo::NameOf(int32_t v) const {
  for (auto& [n, x] : values)
    if (x == v) return n.c_str();
  return nullptr;
}

bool EnumInfo::ValueOf(const std::string& n, int32_t& out) const {
  for (auto& [name, x] : values)
    if (name == n) {
      out = x;
      return true;
    }
  return false;
}

const std::vector<const FieldInfo*>& ClassInfo::AllFields() const {
  size_t count = 0;
  for (const ClassInfo* c = this; c; c = c->base) count += c->fields.size();
  // The kept pointers go stale if a `fields` vector grows and moves. The total reveals that: a
  // base with 3 fields and a class with 2 give 5, so a sixth forces a new listing.
  if (count == _allFieldsCount && _allFieldsOf == this) return _allFields;
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
  _allFields.clear();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) _allFields.push_back(&f);
  _allFieldsCount = count;
  _allFieldsOf = this;
  return _allFields;
}

// Searches from the most derived class up, so a name registered again there hides the base's.
const FieldInfo* ClassInfo::FindField(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (const FieldInfo& f : c->fields)
      if (f.name == n) return &f;
  return nullptr;
}

namespace classes {
static std::map<std::string, const ClassInfo*>& Table() {
  // Local to the function so that it exists whenever a static initialiser in another source file
  // registers a class.
  static std::map<std::string, const ClassInfo*> t;  // type metadata, not game state
  return t;
}
void Register(const ClassInfo* info) { Table()[info->name] = info; }
const ClassInfo* Find(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : it->second;
}
std::vector<const ClassInfo*> All() {
  std::vector<const ClassInfo*> out;
  for (auto& [n, c] : Table()) out.push_back(c);
  return out;
}
}  // namespace classes

#define NC_PRIMITIVE(T, Kind, Name)             \
  const TypeDesc* TypeOfImpl<T>::Get() {        \
    static const TypeDesc d = [] {              \
      TypeDesc t;                               \
      t.kind = FieldKind::Kind;                 \
      t.name = Name;                            \
      return t;                                 \
    }();                                        \
    return &d;                                  \
  }

NC_PRIMITIVE(bool, Bool, "bool")
NC_PRIMITIVE(int32_t, Int, "int")
NC_PRIMITIVE(float, Float, "float")
NC_PRIMITIVE(std::string, String, "string")
NC_PRIMITIVE(Vec2, Vec2, "vec2")
NC_PRIMITIVE(Vec3, Vec3, "vec3")
NC_PRIMITIVE(Quat, Quat, "quat")
NC_PRIMITIVE(Color, Color, "color")
