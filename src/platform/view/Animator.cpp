/*
 * Runs a state machine over named parameters, states and transitions. Rebind turns the editable
 * lists into flat arrays of indices and enters the default state. Advance then moves time on,
 * tests the transitions that can leave the current state and fires at most one through Enter,
 * which calls the behaviours' exit and enter hooks. The setters write the bound values and clear
 * _settled, the flag that lets Advance skip those tests while nothing has changed. Parameter
 * access, Play and Advance bind on first use, so they work before OnEnable has run.
 */
#include "platform/view/Animator.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/base/Time.h"

NC_ENUM_DEFINE(AnimatorParameter::Type, {"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3})
NC_ENUM_DEFINE(AnimatorCondition::Mode, {"If", 0}, {"IfNot", 1}, {"Greater", 2}, {"Less", 3}, {"Equals", 4}, {"NotEqual", 5})

NC_RECORD_DEFINE(AnimatorParameter) {
  b.Field("name", &AnimatorParameter::name);
  b.Field("type", &AnimatorParameter::type);
  b.Field("defaultFloat", &AnimatorParameter::defaultFloat);
  b.Field("defaultInt", &AnimatorParameter::defaultInt);
  b.Field("defaultBool", &AnimatorParameter::defaultBool);
}

NC_RECORD_DEFINE(AnimatorCondition) {
  b.Field("parameter", &AnimatorCondition::parameter);
  b.Field("mode", &AnimatorCondition::mode);
  b.Field("threshold", &AnimatorCondition::threshold);
}

NC_RECORD_DEFINE(AnimatorTransition) {
  b.Field("from", &AnimatorTransition::from);
  b.Field("to", &AnimatorTransition::to);
  b.Field("conditions", &AnimatorTransition::conditions);
  b.Field("hasExitTime", &AnimatorTransition::hasExitTime);
  b.Field("exitTime", &AnimatorTransition::exitTime);
  b.Field("duration", &AnimatorTransition::duration);
  b.Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}

NC_RECORD_DEFINE(AnimatorState) {
  b.Field("name", &AnimatorState::name);
  b.Field("length", &AnimatorState::length);
  b.Field("speed", &AnimatorState::speed);
  // Not read by the machine: _time runs on past the length whether or not this is set.
  b.Field("loop", &AnimatorState::loop);
  b.Field("behaviours", &AnimatorState::behaviours);
}

NC_REGISTER(Animator, Component) {
  b.Field("parameters", &Animator::parameters);
  b.Field("states", &Animator::states);
  b.Field("transitions", &Animator::transitions);
  b.Field("defaultState", &Animator::defaultState);
  b.Field("speed", &Animator::speed);
  b.Field("keepStateOnDisable", &Animator::keepStateOnDisable);
  // Reports broken names by path, such as transitions[2].conditions[0].parameter. An empty from is
  // accepted because it means any state, but to must name a state. A target or parameter that
  // fails here would bind to -1 and keep its transition from firing.
  b.Validate([](const Component& c, const auto& error) {
    const auto& a = static_cast<const Animator&>(c);
    auto has = [&](const std::string& n) {
      return std::any_of(a.states.begin(), a.states.end(), [&](const AnimatorState& s) { return s.name == n; });
    };
    if (!a.defaultState.empty() && !has(a.defaultState)) error("defaultState", "no state named \"" + a.defaultState + "\"");
    for (size_t i = 0; i < a.transitions.size(); ++i) {
      const auto& t = a.transitions[i];
      std::string at = "transitions[" + std::to_string(i) + "]";
      if (!t.from.empty() && !has(t.from)) error(at + ".from", "no state named \"" + t.from + "\"");
      if (!has(t.to)) error(at + ".to", "no state named \"" + t.to + "\"");
      for (size_t k = 0; k < t.conditions.size(); ++k) {
        const auto& p = t.conditions[k].parameter;
        if (std::none_of(a.parameters.begin(), a.parameters.end(), [&](const AnimatorParameter& q) { return q.name == p; }))
          error(at + ".conditions[" + std::to_string(k) + "].parameter", "no parameter named \"" + p + "\"");
      }
    }
  });
}

int32_t Animator::StringToHash(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  // The bytes are taken as unsigned, so characters above 127 hash the same whether or not plain
  // char is signed; the multiplication wraps modulo 2^32.
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return int32_t(h);
}

// Drops the old state without running its exit hooks, since _state is -1 by the time Enter looks.
// Values come first because BindTransitions resolves conditions to indices into _values. Triggers
// start unset whatever defaultBool says.
void Animator::Rebind() {
  _values.clear();
  for (const auto& p : parameters)
    _values.push_back({StringToHash(p.name), p.type, p.defaultFloat, p.defaultInt, p.type == AnimatorParameter::Type::Bool && p.defaultBool});
  // Set before Enter: an enter hook that reads a parameter or calls Play would otherwise start
  // Rebind again from inside itself.
  _bound = true;
  _settled = false;
  BindTransitions();
  _state = -1;
  _previous.clear();
  int start = defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState);
  if (start < 0 && !defaultState.empty())
    Ctx().log().Warning("Animator " + gameObject().Path() + ": no default state \"" + defaultState + "\"");
  if (start >= 0) Enter(start, 0);
}

void Animator::BindTransitions() {
  _transitions.clear();
  _conditions.clear();
  // Grouped so that a frame looks only at the transitions that can leave the current state:
  // those from any state, in list order, then those from the state itself, in list order.
  auto bind = [&](const AnimatorTransition& t, int from) {
    BoundTransition b;
    b.from = from;
    b.to = FindState(t.to);
    b.firstCondition = uint32_t(_conditions.size());
    b.conditionCount = uint32_t(t.conditions.size());
    b.hasExitTime = t.hasExitTime;
    b.canTransitionToSelf = t.canTransitionToSelf;
    b.exitTime = t.exitTime;
    for (const AnimatorCondition& c : t.conditions) {
      const int32_t hash = StringToHash(c.parameter);
      int value = -1;
      for (size_t i = 0; i < _values.size() && value < 0; ++i)
        if (_values[i].hash == hash) value = int(i);
      _conditions.push_back({value, c.mode, c.threshold});
    }
    _transitions.push_back(b);
  };
  for (const AnimatorTransition& t : transitions)
    if (t.from.empty()) bind(t, -1);
  _anyCount = uint32_t(_transitions.size());
  // One slot more than there are states, so a state's range ends where the next begins. With two
  // any-state transitions, then one from state 0, none from 1 and two from 2, _anyCount is 2 and
  // _fromState is 2, 3, 3, 5.
  _fromState.assign(states.size() + 1, 0);
  for (size_t s = 0; s < states.size(); ++s) {
    _fromState[s] = uint32_t(_transitions.size());
    for (const AnimatorTransition& t : transitions)
      if (!t.from.empty() && FindState(t.from) == int(s)) bind(t, int(s));
  }
  _fromState[states.size()] = uint32_t(_transitions.size());  // a source that names no state never fires
}

// With numeric set it accepts Float and Int, otherwise Bool and Trigger. The first entry with the
// hash decides: if it is of the wrong kind, the call fails like one for a missing name. Each hash
// is warned about once, and Rebind does not clear that record.
Animator::Value* Animator::Find(int32_t hash, bool numeric, const char* what, const std::string* given) const {
  if (!_bound) const_cast<Animator*>(this)->Rebind();
  for (auto& v : _values) {
    if (v.hash != hash) continue;
    bool isNumeric = v.type == AnimatorParameter::Type::Float || v.type == AnimatorParameter::Type::Int;
    if (isNumeric == numeric) return &v;
    break;
  }
  if (std::find(_reported.begin(), _reported.end(), hash) == _reported.end()) {
    _reported.push_back(hash);
    std::string name = given ? "\"" + *given + "\"" : "with hash " + std::to_string(hash);
    for (const auto& p : parameters)
      if (StringToHash(p.name) == hash) name = "\"" + p.name + "\"";
    Ctx().log().Warning("Animator " + gameObject().Path() + ": no " + what + " parameter " + name);
  }
  return nullptr;
}

bool Animator::HasParameter(int32_t hash) const {
  if (!_bound) const_cast<Animator*>(this)->Rebind();
  return std::any_of(_values.begin(), _values.end(), [&](const Value& v) { return v.hash == hash; });
}

// The name forms pass the name on, so that a warning can say which parameter is missing.
void Animator::SetTrigger(int32_t h) { SetFlag(h, nullptr, "trigger", true); }
void Animator::SetTrigger(const std::string& n) { SetFlag(StringToHash(n), &n, "trigger", true); }
void Animator::ResetTrigger(int32_t h) { SetFlag(h, nullptr, "trigger", false); }
void Animator::ResetTrigger(const std::string& n) { SetFlag(StringToHash(n), &n, "trigger", false); }
void Animator::SetBool(int32_t h, bool b) { SetFlag(h, nullptr, "bool", b); }
void Animator::SetBool(const std::string& n, bool b) { SetFlag(StringToHash(n), &n, "bool", b); }
bool Animator::GetBool(int32_t h) const { return Flag(h, nullptr); }
bool Animator::GetBool(const std::string& n) const { return Flag(StringToHash(n), &n); }
void Animator::SetFloat(int32_t h, float f) { SetNumber(h, nullptr, "float", f, int32_t(f)); }
void Animator::SetFloat(const std::string& n, float f) { SetNumber(StringToHash(n), &n, "float", f, int32_t(f)); }
float Animator::GetFloat(int32_t h) const { return Number(h, nullptr, "float"); }
float Animator::GetFloat(const std::string& n) const { return Number(StringToHash(n), &n, "float"); }
void Animator::SetInteger(int32_t h, int32_t i) { SetNumber(h, nullptr, "integer", float(i), i); }
void Animator::SetInteger(const std::string& n, int32_t i) { SetNumber(StringToHash(n), &n, "integer", float(i), i); }
int32_t Animator::GetInteger(int32_t h) const { return Integer(h, nullptr); }
int32_t Animator::GetInteger(const std::string& n) const { return Integer(StringToHash(n), &n); }

// Bools and triggers share the b field, so SetBool works on a trigger and SetTrigger on a bool.
// Writing the value already held leaves a settled machine settled.
void Animator::SetFlag(int32_t hash, const std::string* name, const char* what, bool b) {
  if (Value* v = Find(hash, false, what, name); v && v->b != b) {
    v->b = b;
    _settled = false;
  }
}

bool Animator::Flag(int32_t hash, const std::string* name) const {
  const Value* v = Find(hash, false, "bool", name);
  return v && v->b;
}

void Animator::SetNumber(int32_t hash, const std::string* name, const char* what, float f, int32_t i) {
  // Compared bit for bit: a signed zero counts as a change, the same NaN again does not.
  if (Value* v = Find(hash, true, what, name); v && (std::memcmp(&v->f, &f, sizeof f) != 0 || v->i != i)) {
    v->f = f;
    v->i = i;
    _settled = false;
  }
}

float Animator::Number(int32_t hash, const std::string* name, const char* what) const {
  const Value* v = Find(hash, true, what, name);
  return !v ? 0.f : v->type == AnimatorParameter::Type::Int ? float(v->i) : v->f;
}

int32_t Animator::Integer(int32_t hash, const std::string* name) const {
  const Value* v = Find(hash, true, "integer", name);
  return !v ? 0 : v->type == AnimatorParameter::Type::Float ? int32_t(v->f) : v->i;
}

// With duplicate names the first state wins, so transitions naming a later duplicate are bound to
// the first.
int Animator::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

// Checked against the live list, which may have shrunk since the state was entered. The pointer
// goes into states and lasts only until that list changes.
const AnimatorState* Animator::currentState() const {
  return _state >= 0 && size_t(_state) < states.size() ? &states[size_t(_state)] : nullptr;
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  const AnimatorState* s = currentState();
  return s ? s->name : none;
}

// Not wrapped at 1: 3 seconds in a state of length 2 gives 1.5. A zero length gives 0, so an exit
// time of 1 is never reached there.
float Animator::normalizedTime() const {
  const AnimatorState* s = currentState();
  return s && s->length > 0 ? _time / s->length : 0.f;
}

template <class Hook>
void Animator::RunBehaviours(const AnimatorState& state, Hook hook) {
  if (state.behaviours.empty()) return;
  // A hook may call Play and come back here, so each nesting depth has its own copy. They are held
  // by pointer so that growing the vector leaves the outer copy in place.
  if (_hookDepth == _hookStates.size()) _hookStates.push_back(std::make_unique<AnimatorState>());
  AnimatorState& copy = *_hookStates[_hookDepth];
  copy = state;
  ++_hookDepth;
  for (auto& b : copy.behaviours)
    if (StateMachineBehaviour* sb = b.Get()) hook(*sb, copy);
  --_hookDepth;
}

// Entering the current state again runs both its exit and its enter hooks. Exit hooks still see
// the old state as current, enter hooks the new one with its time set: normalizedTime 0.5 with
// length 2 starts at 1 second.
void Animator::Enter(int state, float normalizedTime) {
  if (const AnimatorState* old = currentState()) {
    _previous = old->name;
    RunBehaviours(*old, [this](StateMachineBehaviour& b, const AnimatorState& s) { b.OnStateExit(*this, s); });
  }
  _state = state;
  _settled = false;
  const AnimatorState& s = states[size_t(state)];
  _time = normalizedTime * s.length;
  _stateSpeed = s.speed;
  // Last, because a hook may call Play: nothing after it overwrites the state chosen there.
  RunBehaviours(s, [this](StateMachineBehaviour& b, const AnimatorState& st) { b.OnStateEnter(*this, st); });
}

bool Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  // Bound first, or the next parameter access would Rebind and throw away the state entered here.
  if (!_bound) Rebind();
  int s = FindState(stateName);
  if (layer != 0 || s < 0) {
    Ctx().log().Warning("Animator " + gameObject().Path() + ": no state \"" + stateName + "\" on layer " + std::to_string(layer));
    return false;
  }
  Enter(s, normalizedTime);
  return true;
}

// An unknown parameter fails every mode, even IfNot. If and IfNot look only at b, which stays
// false for Float and Int parameters, so If never holds on them and IfNot always does.
bool Animator::Holds(const BoundCondition& c) const {
  if (c.value < 0) return false;
  const Value& v = _values[size_t(c.value)];
  float x = v.type == AnimatorParameter::Type::Int ? float(v.i) : v.f;
  switch (c.mode) {
    case AnimatorCondition::Mode::If: return v.b;
    case AnimatorCondition::Mode::IfNot: return !v.b;
    case AnimatorCondition::Mode::Greater: return x > c.threshold;
    case AnimatorCondition::Mode::Less: return x < c.threshold;
    case AnimatorCondition::Mode::Equals: return x == c.threshold;
    case AnimatorCondition::Mode::NotEqual: return x != c.threshold;
  }
  return false;
}

void Animator::Advance(float dt) {
  if (!_bound) Rebind();
  if (_state < 0 || size_t(_state) >= states.size()) return;
  // The speed kept at entry: a settled machine's frame reads nothing outside the animator.
  _time += dt * speed * _stateSpeed;
  // Nothing fired last time, and no parameter or state has changed since: without an exit
  // time among them, the same transitions fail again.
  if (_settled) return;
  bool timed = false;
  const int current = _state;
  // A state added since the last bind can be entered by Play but has no range in _fromState; only
  // any-state transitions are tried from it.
  const bool known = current >= 0 && size_t(current) + 1 < _fromState.size();
  const uint32_t own = known ? _fromState[size_t(current)] : 0;
  const uint32_t ownEnd = known ? _fromState[size_t(current) + 1] : 0;
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t begin = pass == 0 ? 0 : own, end = pass == 0 ? _anyCount : ownEnd;
    for (uint32_t i = begin; i < end; ++i) {
      const BoundTransition& t = _transitions[i];
      const bool any = pass == 0;
      // An any-state transition to the current state would otherwise restart it each frame while
      // its conditions hold.
      if (t.to < 0 || (any && t.to == _state && !t.canTransitionToSelf)) continue;
      // Noted before the time test, so a transition still waiting for its exit time keeps the
      // machine from settling.
      timed |= t.hasExitTime;
      // Frame times summed in floats fall a hair short of whole seconds.
      if (t.hasExitTime && normalizedTime() < t.exitTime - 1e-5f) continue;
      if (!t.hasExitTime && t.conditionCount == 0) continue;  // would fire every frame
      const BoundCondition* c0 = _conditions.data() + t.firstCondition;
      const BoundCondition* c1 = c0 + t.conditionCount;
      if (!std::all_of(c0, c1, [&](const BoundCondition& c) { return Holds(c); })) continue;
      // Triggers are used up only once the whole transition passes, and before Enter, so a trigger
      // set by a hook survives.
      for (const BoundCondition* c = c0; c != c1; ++c)
        if (c->value >= 0 && _values[size_t(c->value)].type == AnimatorParameter::Type::Trigger) _values[size_t(c->value)].b = false;
      Enter(t.to, 0);
      return;
    }
  }
  _settled = !timed;
}

// An animator is bound when first enabled, which may come in play (a table's wakes with its
// first game); its lists take their room with the object instead.
void Animator::Awake() {
  size_t conditions = 0, longestName = 0;
  for (const AnimatorTransition& t : transitions) conditions += t.conditions.size();
  for (const auto& s : states) longestName = std::max(longestName, s.name.size());
  _values.reserve(parameters.size());
  _transitions.reserve(transitions.size());  // each binds once: from any state or from its one source
  _conditions.reserve(conditions);
  _fromState.reserve(states.size() + 1);
  _previous.reserve(longestName);
}

// The first enable binds in either case. With keepStateOnDisable, later ones keep state, time and
// parameter values, and list edits then wait for an explicit Rebind.
void Animator::OnEnable() {
  if (!_bound || !keepStateOnDisable) Rebind();
}

void Animator::LateUpdate() { Advance(Ctx().time().deltaTime); }
