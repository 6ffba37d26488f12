/*
 * Turns registered values into JSON and back by walking a type descriptor alongside the value, and
 * vets raw JSON text. CheckJsonText streams the text through StrictSax, which builds no JSON
 * value, tracks the open objects and lists on a stack and stops at the first problem.
 * Decoder::Decode works on JSON that is already parsed: it writes straight into the destination
 * and gathers errors with their paths, so one pass can report several and a false result may leave
 * a container partly filled. Encode is the reverse walk and yields forms that Decode accepts.
 */
#include "platform/core/FieldCodec.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;

namespace fields {

namespace {
const char* JsonKind(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "a value";
  }
}

// A number that becomes infinity or NaN as a float is refused: nothing downstream
// (physics, navigation, money) survives one.
bool FiniteFloat(const json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // The test is made on the double, before narrowing: 1e39 is finite there but above the float
  // maximum of about 3.4e38, and casting such a value is undefined.
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
  out = float(d);
  return true;
}

// Fails on a wrong length before touching `out`, but on a bad element only after storing the ones
// before it. The Color case of Decode relies on the first part.
bool Floats(const json& v, size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!FiniteFloat(v[i], out[i])) return false;
  return true;
}

// The right shape, but a number that no float holds.
bool OutOfFloatRange(const json& v) {
  if (!v.is_array()) return false;
  float f;
  bool numbers = true, range = false;
  // Runs to the end because a non-number anywhere changes the answer: [1, 1e39] gives true, ["a",
  // 1e39] gives false and is reported as a wrong type instead.
  for (const json& e : v) {
    numbers = numbers && e.is_number();
    range = range || (e.is_number() && !FiniteFloat(e, f));
  }
  return numbers && range;
}

// Checks the text before it becomes a value: nesting depth, duplicate keys (which the
// parser would resolve silently, the last one winning), integers past 64 bits (which it
// would turn into floats) and numbers past a double.
class StrictSax {
 public:
  explicit StrictSax(const JsonLimits& limits) : _limits(limits) {}
  std::string error, errorPath;

  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(json::number_integer_t) { return Value(); }
  bool number_unsigned(json::number_unsigned_t) { return Value(); }
  bool number_float(json::number_float_t d, const json::string_t& token) {
    // The parser falls back to a float for an integer too big for 64 bits, such as
    // 20000000000000000000. Only the token still shows that it was written without a point or
    // exponent.
    if (token.find_first_of(".eE") == std::string::npos) return Fail("integer " + Cut(token) + " does not fit in 64 bits");
    if (!std::isfinite(d)) return Fail("number " + Cut(token) + " is out of range");
    return Value();
  }
  bool string(json::string_t&) { return Value(); }
  bool binary(json::binary_t&) { return Value(); }
  bool start_object(std::size_t) { return Open(true); }
  bool key(json::string_t& k) {
    Frame& f = _stack.back();
    // Stored before the duplicate test so that the error path ends in the repeated key. It also
    // names the member for any error inside the value that follows.
    f.key = k;
    if (_limits.refuseDuplicateKeys && !f.keys.insert(k).second) return Fail("duplicate key \"" + k + "\"");
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(false); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string m = e.what();
    // The library's messages start with a bracketed tag; the text after "] " is what a reader
    // needs. errorPath stays empty for syntax errors.
    size_t cut = m.find("] ");
    error = "invalid JSON: " + (cut == std::string::npos ? m : m.substr(cut + 2));
    return false;
  }

 private:
  // One open object or list. Lists use `index`; objects use `key`, the member being read, and
  // `keys`, those seen so far.
  struct Frame {
    bool object;
    size_t index = 0;
    std::string key;
    std::set<std::string> keys;
  };
  static std::string Cut(const std::string& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; }
  // Builds a JSON pointer from the open frames, outermost first. "~" and "/" inside a key are
  // escaped, so key "a/b" in element 2 of "items" gives /items/2/a~1b. At the top level the path
  // is empty.
  std::string Path() const {
    std::string p;
    for (const Frame& f : _stack) {
      if (f.object) {
        p += "/";
        for (char c : f.key) p += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
      } else {
        p += '/';
        p += std::to_string(f.index);
      }
    }
    return p;
  }
  bool Fail(const std::string& m) {
    error = m;
    errorPath = Path();
    return false;
  }
  // `index` of an open list is the element being read: it moves on once that one ends.
  bool Room() {
    // Asked before an element is counted. With a limit of 3, the third element arrives at index 2
    // and passes, the fourth at index 3 and is refused.
    if (!_stack.empty() && !_stack.back().object && _stack.back().index >= _limits.maxListLength)
      return Fail("a list longer than " + std::to_string(_limits.maxListLength) + " elements");
    return true;
  }
  void Ended() {
    if (!_stack.empty() && !_stack.back().object) ++_stack.back().index;
  }
  // A scalar starts and ends in one event, so it is checked and counted here at once; objects and
  // lists split the two steps between Open and Close.
  bool Value() {
    if (!Room()) return false;
    Ended();
    return true;
  }
  bool Open(bool object) {
    if (!Room()) return false;
    // Tested before the push: with a limit of 64, the 65th nested container is refused, and the
    // path points at where it would have opened.
    if (_stack.size() >= _limits.maxDepth) return Fail("nested deeper than " + std::to_string(_limits.maxDepth) + " levels");
    _stack.push_back(Frame{object, 0, {}, {}});
    return true;
  }
  bool Close() {
    // The pop has to come first, so that Ended advances the enclosing list and not the container
    // that just closed.
    _stack.pop_back();
    Ended();
    return true;
  }
  // Held by reference: the limits must outlive this object.
  const JsonLimits& _limits;
  std::vector<Frame> _stack;
};
}  // namespace

}  // namespace fields

std::string FieldInfo::OutOfRange(const void* value) const {
  if (!bounded || !type) return {};
  double v;
  if (type->kind == FieldKind::Int) v = *static_cast<const int32_t*>(value);
  else if (type->kind == FieldKind::Float) v = *static_cast<const float*>(value);
  else return {};
  // Both bounds are allowed: with Range(1, 8), 8 passes and 9 yields "9 is out of range: 1 to 8".
  // NaN fails both comparisons and so counts as outside.
  if (v >= min && v <= max) return {};
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.10g is out of range: %.10g to %.10g", v, min, max);
  return buf;
}

namespace fields {

bool CheckJsonText(const std::string& text, std::string& error, std::string& path, const JsonLimits& limits) {
  StrictSax sax(limits);
  // Strict mode also refuses text left over after the first complete value. `error` and `path` are
  // written only on failure.
  bool ok = json::sax_parse(text, &sax, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/false);
  if (ok) return true;
  error = sax.error.empty() ? "invalid JSON" : sax.error;
  path = sax.errorPath;
  return false;
}

// `dst` must point at a live value of the type `t` describes. `errors` is appended to and not
// cleared, so a Decoder used again keeps earlier entries.
bool Decoder::Decode(const TypeDesc& t, void* dst, const json& v, const std::string& path) {
  auto fail = [&](const std::string& what) {
    errors.push_back({path, what});
    return false;
  };
  auto expected = [&](const char* want) {
    // Checked first so that [1, 1e39] for a Vec2 is reported as a range problem, since "expected
    // [x, y], found a list" would mislead.
    if (OutOfFloatRange(v)) return fail("number out of the range of a float");
    return fail(std::string("expected ") + want + ", found " + JsonKind(v));
  };
  switch (t.kind) {
    case FieldKind::Bool:
      // The integers 0 and 1 also count as false and true; 2 and 1.0 are refused.
      if (v.is_boolean()) *static_cast<bool*>(dst) = v.get<bool>();
      else if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1)) *static_cast<bool*>(dst) = v.get<int64_t>() == 1;
      else return expected("a bool");
      return true;
    case FieldKind::Int: {
      // An unsigned value past INT64_MAX would read back as a negative int64.
      if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)) return fail("integer out of range");
      // True for unsigned values as well, which the test above has already limited to what an
      // int32 holds.
      if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) return fail("integer out of range");
        *static_cast<int32_t*>(dst) = int32_t(x);
        return true;
      }
      if (v.is_number_float()) {
        double d = v.get<double>();
        // Whole numbers written as floats are accepted: 3.0 becomes 3, while 2.5 is refused. The
        // magnitude test keeps the cast within int32.
        if (std::floor(d) == d && std::fabs(d) < 2147483647.0) {
          *static_cast<int32_t*>(dst) = int32_t(d);
          return true;
        }
      }
      return expected("an integer");
    }
    case FieldKind::Float: {
      if (!v.is_number()) return expected("a number");
      float f = 0;
      if (!FiniteFloat(v, f)) return fail("number out of the range of a float");
      *static_cast<float*>(dst) = f;
      return true;
    }
    case FieldKind::String:
      if (!v.is_string()) return expected("a string");
      *static_cast<std::string*>(dst) = v.get<std::string>();
      return true;
    case FieldKind::Vec2: {
      float f[2];
      if (!Floats(v, 2, f)) return expected("[x, y]");
      *static_cast<Vec2*>(dst) = Vec2(f[0], f[1]);
      return true;
    }
    case FieldKind::Vec3: {
      float f[3];
      if (!Floats(v, 3, f)) return expected("[x, y, z]");
      *static_cast<Vec3*>(dst) = Vec3(f[0], f[1], f[2]);
      return true;
    }
    case FieldKind::Quat: {
      float f[4];
      // The length picks the form: three numbers are angles, four are the quaternion itself.
      if (Floats(v, 3, f)) {  // Euler angles in degrees, the designer-friendly form
        *static_cast<Quat*>(dst) = math::Euler(Vec3(f[0], f[1], f[2]));
        return true;
      }
      // JSON holds x, y, z, w, the order Encode writes, while this constructor call passes w
      // first.
      if (!Floats(v, 4, f)) return expected("[x, y, z] degrees or [x, y, z, w]");
      *static_cast<Quat*>(dst) = Quat(f[3], f[0], f[1], f[2]);
      return true;
    }
    case FieldKind::Color: {
      // Alpha starts at 1 and keeps that value for [r, g, b]: the four-element attempt below fails
      // on length before it writes anything.
      float f[4] = {1, 1, 1, 1};
      if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() == 7 && s[0] == '#') {
          unsigned rgb = 0;
          try {
            // "#ff8000" reads as 0xff8000, giving red 255/255 = 1, green 128/255 = about 0.502 and
            // blue 0.
            rgb = unsigned(std::stoul(s.substr(1), nullptr, 16));
          } catch (...) {
            return expected("#rrggbb");
          }
          *static_cast<Color*>(dst) = Color{((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1};
          return true;
        }
        return expected("#rrggbb");
      }
      if (!Floats(v, 4, f) && !Floats(v, 3, f)) return expected("[r, g, b, a] or \"#rrggbb\"");
      *static_cast<Color*>(dst) = Color{f[0], f[1], f[2], f[3]};
      return true;
    }
    case FieldKind::Enum: {
      int32_t x = 0;
      if (v.is_string()) {
        if (!t.enumInfo->ValueOf(v.get<std::string>(), x))
          return fail("\"" + v.get<std::string>() + "\" is not a " + t.enumInfo->name);
      } else if (v.is_number_integer()) {
        // Handled before the int64 conversion, which could turn a huge value negative; dump()
        // quotes the number as it was given.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)) return fail(v.dump() + " is not a " + t.enumInfo->name);
        int64_t n = v.get<int64_t>();
        // Being in range is not enough: the number must belong to a named value. The range tests
        // come first so that the cast is exact.
        if (n < INT32_MIN || n > INT32_MAX || !t.enumInfo->NameOf(int32_t(n)))
          return fail(std::to_string(n) + " is not a " + t.enumInfo->name);
        x = int32_t(n);
      } else {
        return expected("a name or number");
      }
      *static_cast<int32_t*>(dst) = x;
      return true;
    }
    case FieldKind::List: {
      if (!v.is_array()) return expected("a list");
      // Checked before the resize, so an oversized list costs no memory here and leaves `dst` as
      // it was.
      if (v.size() > kMaxListLength)
        return fail("a list of " + std::to_string(v.size()) + " elements; at most " + std::to_string(kMaxListLength));
      // Elements that already exist are reused, so a record among them keeps any field its JSON
      // leaves out.
      t.resize(dst, v.size());
      bool ok = true;
      // `&=` does not short-circuit: decoding goes on after a bad element, so later errors are
      // reported too.
      for (size_t i = 0; i < v.size(); ++i) ok &= Decode(*t.element, t.at(dst, i), v[i], path + "/" + std::to_string(i));
      return ok;
    }
    case FieldKind::Map: {
      bool ok = true;
      void* keys = t.keyList(dst);
      void* values = t.valueList(dst);
      // Either name selects the two-list form that Encode writes; the absent one is read as an
      // empty list.
      if (v.is_object() && (v.contains("keyData") || v.contains("valueData"))) {
        ok &= Decode(*t.keysList, keys, v.value("keyData", json::array()), path + "/keyData");
        ok &= Decode(*t.valuesList, values, v.value("valueData", json::array()), path + "/valueData");
      } else if (v.is_object()) {
        if (v.size() > kMaxListLength)
          return fail("a map of " + std::to_string(v.size()) + " entries; at most " + std::to_string(kMaxListLength));
        // {"Beer": 3, "Vine": 5}: keys written as text.
        t.keysList->resize(keys, v.size());
        t.valuesList->resize(values, v.size());
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
          json key = it.key();
          // JSON keys are text, so "3" is converted to 3 for an int key. Text that stoi cannot
          // read stays a string, and the Decode below reports it.
          if (t.key->kind == FieldKind::Int) {
            try {
              key = std::stoi(it.key());
            } catch (...) {
            }
          }
          ok &= Decode(*t.key, t.keysList->at(keys, i), key, path + "/" + it.key());
          ok &= Decode(*t.element, t.valuesList->at(values, i), it.value(), path + "/" + it.key());
        }
      } else {
        return expected("an object");
      }
      // Rebuilds the map from the two lists, even when some entries failed; only the early returns
      // above skip it.
      t.afterLoad(dst);
      return ok;
    }
    case FieldKind::Record: {
      if (!v.is_object()) return expected("an object");
      bool ok = true;
      // Driven by the JSON's members, so a field the JSON does not mention keeps its present
      // value.
      for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (const FieldInfo& x : t.record->fields)
          if (x.name == it.key()) f = &x;
        if (!f) {
          errors.push_back({path + "/" + it.key(), "unknown field \"" + it.key() + "\" of " + t.record->name});
          ok = false;
          continue;
        }
        if (!Decode(*f->type, f->access(dst), it.value(), path + "/" + it.key())) {
          ok = false;
          continue;
        }
        // Reads the field after it is stored, so a value out of bounds is already in `dst` when
        // its error is recorded. Callers have to go by the result.
        if (std::string range = f->OutOfRange(f->access(dst)); !range.empty()) {
          errors.push_back({path + "/" + it.key(), range});
          ok = false;
        }
      }
      return ok;
    }
    case FieldKind::Ref: {
      // Null clears the reference and needs no resolver; anything else does.
      if (v.is_null()) {
        t.setRef(dst, Handle{});
        return true;
      }
      if (!resolveRef) return fail("references cannot be read here");
      Handle h;
      std::string err;
      if (!resolveRef(v, t, h, err)) return fail(err);
      t.setRef(dst, h);
      return true;
    }
  }
  return fail("unsupported type");
}

// `v` must be of the type `t` describes, since the casts are unchecked.
json Encode(const TypeDesc& t, const void* v, const EncodeOptions& o) {
  switch (t.kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(v);
    case FieldKind::Int: return *static_cast<const int32_t*>(v);
    case FieldKind::Float: return *static_cast<const float*>(v);
    case FieldKind::String: return *static_cast<const std::string*>(v);
    case FieldKind::Vec2: {
      auto& x = *static_cast<const Vec2*>(v);
      return json::array({x.x, x.y});
    }
    case FieldKind::Vec3: {
      auto& x = *static_cast<const Vec3*>(v);
      return json::array({x.x, x.y, x.z});
    }
    case FieldKind::Quat: {
      auto& q = *static_cast<const Quat*>(v);
      return json::array({q.x, q.y, q.z, q.w});
    }
    case FieldKind::Color: {
      auto& c = *static_cast<const Color*>(v);
      return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::Enum: {
      int32_t x = *static_cast<const int32_t*>(v);
      // A value without a name is written as its number even when names are asked for.
      const char* n = o.enumNames ? t.enumInfo->NameOf(x) : nullptr;
      return n ? json(n) : json(x);
    }
    case FieldKind::List: {
      json a = json::array();
      void* p = const_cast<void*>(v);
      for (size_t i = 0, n = t.size(v); i < n; ++i) a.push_back(Encode(*t.element, t.at(p, i), o));
      return a;
    }
    case FieldKind::Map: {
      void* p = const_cast<void*>(v);
      // Brings the key and value lists up to date with the map before they are read. This writes
      // to the value's own lists even though `v` is const.
      t.beforeSave(p);
      return json{{"keyData", Encode(*t.keysList, t.keyList(p), o)}, {"valueData", Encode(*t.valuesList, t.valueList(p), o)}};
    }
    case FieldKind::Record: {
      // A json object keeps its keys sorted, so the text does not follow registration order.
      json r = json::object();
      for (const FieldInfo& f : t.record->fields) r[f.name] = Encode(*f.type, f.access(const_cast<void*>(v)), o);
      return r;
    }
    case FieldKind::Ref: return o.writeRef ? o.writeRef(t.getRef(v)) : json(nullptr);
  }
  return nullptr;
}

std::string EncodeText(const TypeDesc& t, const void* v, const EncodeOptions& o) { return Encode(t, v, o).dump(); }

}  // namespace fields
