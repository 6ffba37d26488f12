// Field registry: what each component class and record type exposes to content and saves.
//
// Every component class lists its fields once, in its .cpp:
//
//   NC_REGISTER(BarController, Component) {
//     b.Field("productionDuration", &BarController::productionDuration);
//     b.Field("_cache", &BarController::_cache).NotSaved();
//   }
//
// The content loader sets designer settings through these descriptors, the save
// framework enumerates the saved fields through them, and `nightclub schema` prints them.
// Type descriptors are built once per C++ type (function-local statics) and never change.
#pragma once
#include <cstdint>
#include <functional>  // accessors and validators
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Math.h"
#include "platform/core/Limits.h"  // the bounds fields name in Range()

class Collider;
class Component;
class GameObject;
struct ClassInfo;
struct RecordInfo;

enum class FieldKind : uint8_t { Bool, Int, Float, String, Vec2, Vec3, Quat, Color, Enum, List, Map, Record, Ref };

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int32_t>> values;
  const char* NameOf(int32_t v) const;                 // nullptr when v has no name
  bool ValueOf(const std::string& n, int32_t& out) const;
};

struct TypeDesc {
  FieldKind kind = FieldKind::Int;
  std::string name;                      // for schema and error messages: "float", "list<RequestedItem>"
  const EnumInfo* enumInfo = nullptr;    // Enum (stored as int32_t)
  const TypeDesc* element = nullptr;     // List element; Map value
  const TypeDesc* key = nullptr;         // Map key
  const RecordInfo* record = nullptr;    // Record
  // Ref to a component class (nullptr with kind Ref: GameObject). Resolved on use, so two
  // classes may hold references to each other without one registration needing the other.
  const ClassInfo* (*refClassOf)() = nullptr;
  const ClassInfo* RefClass() const { return refClassOf ? refClassOf() : nullptr; }
  // List (std::vector<T>) operations.
  size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, size_t) = nullptr;
  void* (*at)(void*, size_t) = nullptr;
  // Map (SerializedDictionary) operations: the two serialised lists and the rebuild steps.
  const TypeDesc* keysList = nullptr;    // list<K>
  const TypeDesc* valuesList = nullptr;  // list<V>
  void* (*keyList)(void*) = nullptr;
  void* (*valueList)(void*) = nullptr;
  void (*afterLoad)(void*) = nullptr;    // lists -> map
  void (*beforeSave)(void*) = nullptr;   // map -> lists
  // Ref operations.
  Handle (*getRef)(const void*) = nullptr;
  void (*setRef)(void*, Handle) = nullptr;
};

struct FieldInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  bool saved = true;
  bool required = false;  // a reference the component cannot work without: `check` refuses it unset
  std::function<void*(void*)> access;  // owner pointer (Component* or record*) -> field
  // Bounds of an int or float field (a count, a size): content and stored values outside
  // them are refused with the field's path, so neither can ask for millions of objects.
  bool bounded = false;
  double min = 0, max = 0;
  FieldInfo& NotSaved() {
    saved = false;
    return *this;
  }
  FieldInfo& Required() {
    required = true;
    return *this;
  }
  FieldInfo& Range(double lo, double hi) {
    bounded = true;
    min = lo;
    max = hi;
    return *this;
  }
  // Empty when `value` (of this field's int or float type) is within the bounds.
  std::string OutOfRange(const void* value) const;
};

struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
};

// A content rule a class adds to `nightclub check` (for example "a price list longer
// than its seat list"). Report problems through `error`, one call per problem, with a
// JSON path relative to the component.
using ComponentValidator = std::function<void(const Component&, const std::function<void(const std::string& path, const std::string& message)>& error)>;

struct ClassInfo {
  // Per-frame and contact hooks a class overrides, so the scene and physics skip the
  // components that would only run an empty body. Component itself (and so any class
  // that derives from it without registering) claims them all.
  enum Hook : uint8_t {
    kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kTriggerEnter = 8, kTriggerStay = 16, kTriggerExit = 32,
    kAllHooks = 63,
  };
  std::string name;
  const ClassInfo* base = nullptr;
  int priority = 0;  // creation order within a batch: lower first
  uint8_t hooks = kAllHooks;
  bool Has(Hook h) const { return (hooks & h) != 0; }
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
  std::vector<FieldInfo> fields;                       // declared by this class only
  std::vector<ComponentValidator> validators;

  // Inline: every GetComponent<T> runs it once per component it passes.
  bool IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c == &other) return true;
    return false;
  }
  // Own and inherited fields, base-most first. Listed once and kept (copying a component
  // asks for it per component, and an instantiated list item each frame must not allocate);
  // listed again should a class in the chain gain a field.
  const std::vector<const FieldInfo*>& AllFields() const;
  const FieldInfo* FindField(const std::string& n) const;

 private:
  mutable std::vector<const FieldInfo*> _allFields;
  mutable size_t _allFieldsCount = size_t(-1);  // fields along the chain when listed
  mutable const ClassInfo* _allFieldsOf = nullptr;  // a copied ClassInfo lists its own
};

namespace classes {
void Register(const ClassInfo* info);
const ClassInfo* Find(const std::string& name);
std::vector<const ClassInfo*> All();  // sorted by name
}  // namespace classes

// ---- Type descriptors -------------------------------------------------------------

template <class T, class Enable = void>
struct TypeOfImpl;  // specialised below; a missing one is a compile error naming T

template <class T>
const TypeDesc* TypeOf() {
  return TypeOfImpl<T>::Get();
}

template <> struct TypeOfImpl<bool> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<int32_t> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<float> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<std::string> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<Vec2> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<Vec3> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<Quat> { static const TypeDesc* Get(); };
template <> struct TypeOfImpl<Color> { static const TypeDesc* Get(); };

// Enumerations: declare `const EnumInfo& DescribeEnum(MyEnum);` next to the enum (found
// by argument-dependent lookup) and define it with NC_ENUM_DEFINE.
template <class E>
struct TypeOfImpl<E, std::enable_if_t<std::is_enum_v<E>>> {
  static_assert(sizeof(E) == sizeof(int32_t), "saved enumerations are 32-bit");
  static const TypeDesc* Get() {
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = FieldKind::Enum;
      t.enumInfo = &DescribeEnum(E{});
      t.name = t.enumInfo->name;
      return t;
    }();
    return &d;
  }
};

#define NC_ENUM_DEFINE(Enum, ...)                                      \
  const EnumInfo& DescribeEnum(Enum) {                                 \
    static const EnumInfo info{#Enum, {__VA_ARGS__}};                  \
    return info;                                                       \
  }

template <class T>
struct TypeOfImpl<std::vector<T>> {
  static const TypeDesc* Get() {
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = FieldKind::List;
      t.element = TypeOf<T>();
      t.name = "list<" + t.element->name + ">";
      t.size = [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); };
      t.resize = [](void* p, size_t n) { static_cast<std::vector<T>*>(p)->resize(n); };
      t.at = [](void* p, size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; };
      return t;
    }();
    return &d;
  }
};

// Records: plain structs that declare `static const RecordInfo& StaticRecord();` and
// define it with NC_RECORD_DEFINE.
template <class R>
struct TypeOfImpl<R, std::enable_if_t<std::is_same_v<decltype(R::StaticRecord()), const RecordInfo&>>> {
  static const TypeDesc* Get() {
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = FieldKind::Record;
      t.record = &R::StaticRecord();
      t.name = t.record->name;
      return t;
    }();
    return &d;
  }
};

template <class R>
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordInfo& info) : _info(info) {}
  template <class M>
  FieldInfo& Field(const char* name, M R::*member) {
    FieldInfo f;
    f.name = name;
    f.type = TypeOf<M>();
    f.access = [member](void* o) -> void* { return &(static_cast<R*>(o)->*member); };
    _info.fields.push_back(std::move(f));
    return _info.fields.back();
  }

 private:
  RecordInfo& _info;
};

#define NC_RECORD_DEFINE(Record)                                            \
  static void nc_record_fields_##Record(RecordBuilder<Record>& b);         \
  const RecordInfo& Record::StaticRecord() {                                \
    static const RecordInfo info = [] {                                     \
      RecordInfo r;                                                         \
      r.name = #Record;                                                     \
      RecordBuilder<Record> b(r);                                           \
      nc_record_fields_##Record(b);                                         \
      return r;                                                             \
    }();                                                                    \
    return info;                                                            \
  }                                                                         \
  static void nc_record_fields_##Record(RecordBuilder<Record>& b)

// References to objects or components, resolved from content paths.
template <class T>
struct TypeOfImpl<Ref<T>> {
  static const TypeDesc* Get() {
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = FieldKind::Ref;
      if constexpr (std::is_same_v<T, GameObject>) {
        t.name = "ref<GameObject>";
      } else {
        t.refClassOf = [] { return &T::StaticClass(); };
        t.name = std::string("ref<") + T::kClassName + ">";
      }
      t.getRef = [](const void* p) { return static_cast<const Ref<T>*>(p)->handle(); };
      t.setRef = [](void* p, Handle h) { *static_cast<Ref<T>*>(p) = Ref<T>::FromHandle(h); };
      return t;
    }();
    return &d;
  }
};

// ---- Component classes ---------------------------------------------------------------

template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : _info(info) {}
  template <class M, class Owner>
  FieldInfo& Field(const char* name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>, "field of another class");
    FieldInfo f;
    f.name = name;
    f.type = TypeOf<M>();
    f.access = [member](void* o) -> void* {
      return &(static_cast<C*>(static_cast<Component*>(o))->*member);
    };
    _info.fields.push_back(std::move(f));
    return _info.fields.back();
  }
  void Priority(int p) { _info.priority = p; }
  void Validate(ComponentValidator v) { _info.validators.push_back(std::move(v)); }

 private:
  ClassInfo& _info;
};

// A hook is overridden somewhere between Component and C exactly when `&C::Hook` no longer
// names Component's member (it names the most derived class that declares it).
template <class C>
uint8_t OverriddenHooks() {
  using Frame = void (Component::*)();
  using Contact = void (Component::*)(Collider&);
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&C::Update), Frame>) m |= ClassInfo::kUpdate;
  if constexpr (!std::is_same_v<decltype(&C::FixedUpdate), Frame>) m |= ClassInfo::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&C::LateUpdate), Frame>) m |= ClassInfo::kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&C::OnTriggerEnter), Contact>) m |= ClassInfo::kTriggerEnter;
  if constexpr (!std::is_same_v<decltype(&C::OnTriggerStay), Contact>) m |= ClassInfo::kTriggerStay;
  if constexpr (!std::is_same_v<decltype(&C::OnTriggerExit), Contact>) m |= ClassInfo::kTriggerExit;
  return m;
}

template <class C, class Base>
ClassInfo* MakeClassInfo(const char* name, void (*fields)(ClassBuilder<C>&)) {
  static_assert(std::is_base_of_v<Base, C>, "NC_REGISTER names a base the class does not derive from");
  auto* info = new ClassInfo();  // lives for the whole program, like the type itself
  info->name = name;
  if constexpr (!std::is_same_v<C, Base>) {
    info->base = &Base::StaticClass();
    info->priority = info->base->priority;
    info->hooks = OverriddenHooks<C>();
  }
  if constexpr (!std::is_abstract_v<C>) info->create = [] { return std::unique_ptr<Component>(new C()); };
  ClassBuilder<C> b(*info);
  fields(b);
  classes::Register(info);
  return info;
}

// In the class body (public section).
#define NC_CLASS(Class)                                          \
 public:                                                         \
  static constexpr const char* kClassName = #Class;              \
  static const ClassInfo& StaticClass();                         \
  const ClassInfo& GetClass() const override { return StaticClass(); }

// In the class's .cpp, followed by the field list in braces.
#define NC_REGISTER(Class, Base)                                                   \
  static void nc_fields_##Class(ClassBuilder<Class>& b);                           \
  const ClassInfo& Class::StaticClass() {                                          \
    static const ClassInfo* info = MakeClassInfo<Class, Base>(#Class, nc_fields_##Class); \
    return *info;                                                                  \
  }                                                                                \
  [[maybe_unused]] static const bool nc_registered_##Class = (Class::StaticClass(), true); \
  static void nc_fields_##Class([[maybe_unused]] ClassBuilder<Class>& b)
