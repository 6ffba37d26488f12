/*
 * Describes the test components, records and enumeration to the class registry, naming each field
 * as content files spell it. The Awake methods append to one shared log, from which tests read the
 * order of creation. CtSaved is the exception to the macros: it builds its class record by hand on
 * the first StaticClass call, so a test must make that call before it loads content that uses the
 * class.
 */
#include "TestClasses.h"

#include "platform/core/GameObject.h"
#include "platform/core/Require.h"

// The numbers repeat the enumerator values in TestClasses.h and must change with them, as content
// may give either form.
NC_ENUM_DEFINE(CtKind, {"Beer", 1}, {"Cocktail", 2}, {"Vine", 3})

NC_RECORD_DEFINE(CtItem) {
  b.Field("kind", &CtItem::kind);
  b.Field("needed", &CtItem::needed);
}

NC_RECORD_DEFINE(CtKey) {
  b.Field("time", &CtKey::time);
  b.Field("value", &CtKey::value);
  b.Field("inTangent", &CtKey::inTangent);
  b.Field("outTangent", &CtKey::outTangent);
}

NC_RECORD_DEFINE(CtCurve) { b.Field("keys", &CtCurve::keys); }

// A local static is built on first use, so the log is ready whenever it is first called. Nothing
// here empties it.
std::vector<std::string>& CtAwakeLog() {
  static std::vector<std::string> log;
  return log;
}

static void LogAwake(const Component& c) { CtAwakeLog().push_back(c.GetClass().name + ":" + c.gameObject().Path()); }

NC_REGISTER(CtCounter, Component) {
  b.Field("capacity", &CtCounter::capacity);
  b.Field("kind", &CtCounter::kind);
}
void CtCounter::Awake() { LogAwake(*this); }

NC_REGISTER(CtData, Component) {
  b.Field("startMoney", &CtData::startMoney);
  b.Field("weights", &CtData::weights);
}

NC_REGISTER(CtBar, Component) {
  b.Field("speed", &CtBar::speed);
  b.Field("drink", &CtBar::drink);
  b.Field("counter", &CtBar::counter);
  b.Field("customerTemplate", &CtBar::customerTemplate);
  b.Field("data", &CtBar::data);
  b.Field("prices", &CtBar::prices);
  b.Field("seats", &CtBar::seats);
  b.Field("golds", &CtBar::golds);
  b.Field("curve", &CtBar::curve);
  b.Field("counterLiveAtAwake", &CtBar::counterLiveAtAwake).NotSaved();
  // Two prices with one seat is an error, equal lengths are not. The "/prices" part is added to
  // the component's own path in the report.
  b.Validate([](const Component& c, const auto& error) {
    auto& bar = static_cast<const CtBar&>(c);
    if (bar.prices.size() > bar.seats.size()) error("/prices", "price list longer than seat list");
  });
}
void CtBar::Awake() {
  counterLiveAtAwake = counter.Get() != nullptr;
  LogAwake(*this);
}

NC_REGISTER(CtNeeds, Component) { b.Field("counter", &CtNeeds::counter).Required(); }
bool CtNeeds::Use() {
  // Without a counter this returns the last argument, false, before uses is raised.
  NC_REQUIRE_OR(counter.Get(), "the use is not counted", false);
  ++uses;
  return true;
}

NC_REGISTER(CtEarly, Component) { b.Priority(-600); }
void CtEarly::Awake() { LogAwake(*this); }

NC_REGISTER(CtLate, Component) { b.Priority(100); }
void CtLate::Awake() { LogAwake(*this); }

const ClassInfo& CtSaved::StaticClass() {
  // The lambda runs once, on the first call; later calls return the same record.
  static const ClassInfo* info = [] {
    // Looked up first so that a SaveData already registered is used as the base and no second
    // class of that name is added.
    const ClassInfo* save = classes::Find("SaveData");
    if (!save) {
      auto* s = new ClassInfo();  // lives for the program, like every class record
      s->name = "SaveData";
      s->base = &Component::StaticClass();
      s->priority = -500;
      classes::Register(s);
      save = s;
    }
    auto* i = new ClassInfo();
    i->name = "CtSaved";
    i->base = save;
    i->priority = save->priority;
    i->create = [] { return std::unique_ptr<Component>(new CtSaved()); };
    FieldInfo f;
    f.name = "coins";
    f.type = TypeOf<int32_t>();
    // The pointer arrives as a Component, so it is cast back to that type before going down to
    // CtSaved; a direct cast would skip any base offset.
    f.access = [](void* o) -> void* { return &static_cast<CtSaved*>(static_cast<Component*>(o))->coins; };
    i->fields.push_back(std::move(f));
    classes::Register(i);
    return i;
  }();
  return *info;
}
void CtSaved::Awake() { LogAwake(*this); }
