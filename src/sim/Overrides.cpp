/*
 * Turns each TARGET=VALUE text into a write to one field of the content being built. The text is
 * cut into object, component and field path, the editor finds the object, and the path is walked
 * with a data pointer and its type description moving together until the value can be decoded in
 * place. A problem on the way goes into the report and ends that override only; the next one still
 * runs.
 */
#include "sim/Overrides.h"

#include <nlohmann/json.hpp>

#include "platform/content/ContentEditor.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Component.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

struct Step {
  bool bracket = false;  // [index or key]; otherwise .field
  std::string text;
};

// ".a[0].b" -> steps; false on a malformed path.
bool ParseSteps(const std::string& s, std::vector<Step>& out) {
  // For example .requestedItems[0].needed gives the field requestedItems, the bracket 0 and the
  // field needed. Each branch leaves i on the character after its step, which must again be a dot
  // or an opening bracket.
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '.') {
      size_t end = s.find_first_of(".[", i + 1);
      std::string name = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      if (name.empty()) return false;
      out.push_back({false, name});
      i = end == std::string::npos ? s.size() : end;
    } else if (s[i] == '[') {
      // Bracket text runs to the first closing bracket, so a key may hold dots.
      size_t end = s.find(']', i);
      if (end == std::string::npos || end == i + 1) return false;
      out.push_back({true, s.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else {
      return false;
    }
  }
  // The first step is looked up as a field of the component's class, so it cannot be a bracket.
  return !out.empty() && !out[0].bracket;
}

bool ParseIndex(const std::string& s, size_t& out) {
  // Nine digits at most keep the number below a billion, so stoul cannot throw; signs and spaces
  // are refused too.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = size_t(std::stoul(s));
  return true;
}

}  // namespace

void Overrides::Apply(ContentEditor& editor) const {
  for (const std::string& t : _texts) ApplyOne(editor, t);
}

void Overrides::ApplyOne(ContentEditor& editor, const std::string& text) const {
  // Only the first equals sign splits, so the value may contain more of them.
  size_t eq = text.find('=');
  std::string target = eq == std::string::npos ? text : text.substr(0, eq);
  ContentReport& report = editor.report();
  auto fail = [&](const std::string& message) { report.Error(kSource, target, message); };
  static const char* kForm = "expected TARGET=VALUE, TARGET as Object/Path:Component.field (or asset:Name.field)";
  if (eq == std::string::npos || eq == 0) return fail(kForm);
  std::string valueText = text.substr(eq + 1);

  // Split the object from the component: template and asset names carry a prefix with a colon.
  std::string prefix;
  std::string rest = target;
  for (const char* p : {"asset:", "template:"})
    if (rest.rfind(p, 0) == 0) {
      prefix = p;
      rest = rest.substr(prefix.size());
    }
  std::string objectPath, component, fieldPath;
  size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    objectPath = prefix + rest.substr(0, colon);
    std::string c = rest.substr(colon + 1);
    size_t cut = c.find('.');
    if (cut == std::string::npos) return fail(kForm);
    component = c.substr(0, cut);
    // The dot stays on the path because ParseSteps expects it before each name.
    // template:Customer:NavMeshAgent.speed ends up as template:Customer, NavMeshAgent and .speed.
    fieldPath = c.substr(cut);
  } else if (prefix == "asset:") {
    // An asset may leave out the component: the name stays empty, and the lookup below takes the
    // first component that is not a Transform.
    size_t cut = rest.find('.');
    if (cut == std::string::npos) return fail(kForm);
    objectPath = prefix + rest.substr(0, cut);
    fieldPath = rest.substr(cut);
  } else {
    return fail(kForm);
  }
  size_t componentIndex = 0;
  // BoxCollider[1] becomes class BoxCollider with index 1; without a bracket the index stays 0,
  // the first of its class.
  if (size_t b = component.find('['); b != std::string::npos) {
    if (component.back() != ']' || !ParseIndex(component.substr(b + 1, component.size() - b - 2), componentIndex))
      return fail("bad component index in " + Quote(component));
    component = component.substr(0, b);
  }
  std::vector<Step> steps;
  if (objectPath.size() == prefix.size() || !ParseSteps(fieldPath, steps)) return fail(kForm);

  std::string error;
  GameObject* object = editor.FindObject(objectPath, error);
  if (!object) return fail(error);
  Component* comp = nullptr;
  if (component.empty()) {  // a data asset: its one component
    for (auto& c : object->components())
      if (&c->GetClass() != &Transform::StaticClass()) {
        comp = c.get();
        break;
      }
    if (!comp) return fail(Quote(objectPath) + " has no component");
  } else {
    // Asked first so that a misspelt class reads differently from a class this object lacks.
    if (!classes::Find(component)) return fail("unknown component class " + Quote(component));
    // Goes up only on a matching class, and the loop does not stop at the hit, so it ends as the
    // total the message below needs.
    size_t seen = 0;
    for (auto& c : object->components())
      if (c->GetClass().name == component && seen++ == componentIndex) comp = c.get();
    if (!comp && seen == 0) return fail(Quote(objectPath) + " has no " + component + " component");
    if (!comp)
      return fail(Quote(objectPath) + " has " + std::to_string(seen) + " " + component + " component" + (seen == 1 ? "" : "s") +
                  ": there is no [" + std::to_string(componentIndex) + "]");
  }

  const ClassInfo& cls = comp->GetClass();
  const FieldInfo* field = cls.FindField(steps[0].text);
  if (!field) return fail("unknown field " + Quote(steps[0].text) + " of " + cls.name);
  const TypeDesc* type = field->type;
  void* at = field->access(comp);
  std::vector<std::pair<const TypeDesc*, void*>> maps;  // rebuilt from their lists once written
  for (size_t i = 1; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (!s.bracket) {
      const FieldInfo* f = nullptr;
      if (type->kind == FieldKind::Record)
        for (const FieldInfo& x : type->record->fields)
          if (x.name == s.text) f = &x;
      if (type->kind != FieldKind::Record) return fail(Quote(s.text) + ": a " + type->name + " has no fields");
      if (!f) return fail("unknown field " + Quote(s.text) + " of " + type->name);
      at = f->access(at);
      type = f->type;
    } else if (type->kind == FieldKind::List) {
      size_t n = type->size(at), index = 0;
      if (!ParseIndex(s.text, index)) return fail("[" + s.text + "]: a list takes an index 0, 1, ...");
      // A list cannot grow through an override, whereas a map takes new keys.
      if (index >= n) return fail("[" + s.text + "] is past the end of the list (" + std::to_string(n) + " entries)");
      at = type->at(at, index);
      type = type->element;
    } else if (type->kind == FieldKind::Map) {
      // Entries are edited through two parallel lists, where a key and its value share a position.
      type->beforeSave(at);
      void* keys = type->keyList(at);
      void* values = type->valueList(at);
      size_t n = type->keysList->size(keys);
      // The key is read into a new last slot, then matched against the others.
      nlohmann::json key = s.text;
      // Bracket text is a string, so digits become a number here for maps with integer keys.
      if (type->key->kind == FieldKind::Int) {
        size_t k = 0;
        if (ParseIndex(s.text, k)) key = int64_t(k);
      }
      type->keysList->resize(keys, n + 1);
      std::vector<fields::DecodeError> errors;
      if (!editor.Decode(*type->key, type->keysList->at(keys, n), key, errors)) {
        type->keysList->resize(keys, n);
        return fail("[" + s.text + "]: " + (errors.empty() ? std::string("bad key") : errors[0].message));
      }
      // Comparing the encoded text works for any key type without knowing how to compare its
      // values.
      std::string wanted = fields::EncodeText(*type->key, type->keysList->at(keys, n));
      size_t found = n;
      for (size_t k = 0; k < n && found == n; ++k)
        if (fields::EncodeText(*type->key, type->keysList->at(keys, k)) == wanted) found = k;
      // A known key gives up the extra slot; a new one keeps it, and the value list grows to
      // match.
      if (found < n) type->keysList->resize(keys, n);
      else type->valuesList->resize(values, n + 1);  // a new entry
      // Noted before the pointer moves on, while it still addresses the map itself.
      maps.push_back({type, at});
      at = type->valuesList->at(values, found);
      type = type->element;
    } else {
      return fail("[" + s.text + "]: a " + type->name + " is neither a list nor a map");
    }
  }

  // Parsing without exceptions: 4 becomes a number, while "4" in quotes stays a string.
  nlohmann::json value = nlohmann::json::parse(valueText, nullptr, false);
  if (value.is_discarded()) value = valueText;  // Beer, #ff8800: plain text
  std::vector<fields::DecodeError> errors;
  editor.Decode(*type, at, value, errors);
  for (auto& e : errors) report.Error(kSource, target + e.path, e.message);
  // Innermost map first: an outer map is rebuilt from a value list that holds the inner one, so
  // the inner one must be complete by then.
  for (auto it = maps.rbegin(); it != maps.rend(); ++it) it->first->afterLoad(it->second);
}
