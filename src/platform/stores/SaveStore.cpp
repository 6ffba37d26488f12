/*
 * Turns typed values into table entries and back, guided by a type descriptor. Scalars and plain
 * strings become INTEGER, REAL or TEXT entries; lists, maps, records and vectors become JSON text.
 * Set first writes that JSON directly into a shared scratch string and falls back to the field
 * codec for what the direct writer declines. Get checks the stored type and range before it
 * touches the destination, and for JSON it puts the old value back when decoding fails. Refusals
 * and mismatches are logged with the key.
 */
#include "platform/stores/SaveStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/stores/internal/DatabaseTable.h"
#include "platform/core/FieldCodec.h"
#include "platform/base/Log.h"

using nlohmann::json;

namespace {
// JSON text has no NaN or infinity (dump() writes them as null) and a save cannot name
// an object (encoded as null): such a value would not load back as it was.
bool WouldNotLoadBack(const json& j) {
  if (j.is_null()) return true;
  // Tested on the document because dump() would already have turned the number into null.
  if (j.is_number_float()) return !std::isfinite(j.get<double>());
  if (j.is_array() || j.is_object())
    for (const json& e : j)
      if (WouldNotLoadBack(e)) return true;
  return false;
}
// JSON text of a value straight into `out`, byte for byte what the field codec's encoding
// dumps, without building the document: a changed save value then costs no allocation once
// `out` has grown. False (out unusable) for what only the codec path handles: a reference,
// a non-finite number, a string with non-ASCII bytes, a record of many fields.
void AppendNumber(std::string& out, double x) {
  char buf[40];
  // Gives the fewest digits that read back as the same double, at most 17, so digits[24] is large
  // enough. One byte of buf is held back for the terminator.
  auto r = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific);
  *r.ptr = '\0';  // the exponent is read with atoi
  // buf: [-]d[.ddd]e(+|-)XX; split into sign, digits and a decimal exponent.
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int k = 0;
  const char* e = std::find(p, static_cast<const char*>(r.ptr), 'e');
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits[k++] = *q;
  int exp10 = std::atoi(e + 1);
  // For 12.5 the text is 1.25e+01: digits are 125, k is 3, exp10 is 1 and n is 2, so the point
  // goes after 12.
  int n = exp10 + 1;  // position of the decimal point after the first n digits
  // A whole number: 1500 has digits 15 and n = 4, so two zeros are added and it becomes 1500.0.
  // Zero has k = n = 1 and becomes 0.0. The ".0" makes it parse back as a float and not an
  // integer.
  if (k <= n && n <= 15) {
    out.append(digits, size_t(k));
    out.append(size_t(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 15) {
    out.append(digits, size_t(n));
    out += '.';
    out.append(digits + n, size_t(k - n));
  } else if (-4 < n && n <= 0) {
    // Small fractions: 0.00123 has digits 123 and n = -2, so two zeros follow the point. The
    // smallest exponent handled here is that of 0.0001, where n is -3.
    out += "0.";
    out.append(size_t(-n), '0');
    out.append(digits, size_t(k));
  } else {
    // Everything else keeps an exponent of at least two digits: 1e15 has n = 16 and gives 1e+15,
    // and 0.00001 gives 1e-05.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, size_t(k - 1));
    }
    char eb[8];
    int m = n - 1;
    int len = std::snprintf(eb, sizeof eb, "e%c%02d", m < 0 ? '-' : '+', m < 0 ? -m : m);
    out.append(eb, size_t(len));
  }
}

bool AppendFloat(std::string& out, float f) {
  if (!std::isfinite(f)) return false;
  // Widened first, so the digits are those of the double: 0.1f is written as 0.10000000149011612.
  AppendNumber(out, double(f));
  return true;
}

bool AppendString(std::string& out, const std::string& v) {
  out += '"';
  for (char ch : v) {
    auto c = static_cast<unsigned char>(ch);
    // The opening quote and earlier characters are already in `out` by now, so after false the
    // caller has to discard the text.
    if (c >= 0x80) return false;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", unsigned(c));
          out += u;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return true;
}

// Walks the value by its descriptor, calling itself for elements, map lists and record fields. `v`
// must point to an object of exactly the type `t` describes. A false from any depth goes straight
// up to Set, leaving partial text behind.
bool AppendJson(std::string& out, const TypeDesc& t, const void* v) {
  auto floats = [&](const float* f, int n) {
    out += '[';
    for (int i = 0; i < n; ++i) {
      if (i) out += ',';
      if (!AppendFloat(out, f[i])) return false;
    }
    out += ']';
    return true;
  };
  switch (t.kind) {
    case FieldKind::Bool: out += *static_cast<const bool*>(v) ? "true" : "false"; return true;
    case FieldKind::Int:
    case FieldKind::Enum: {
      char buf[16];
      // Enums are read as int32_t too, so their storage must be that wide. The longest text,
      // -2147483648, takes 11 of the 16 bytes.
      auto r = std::to_chars(buf, buf + sizeof buf, *static_cast<const int32_t*>(v));
      out.append(buf, r.ptr);
      return true;
    }
    case FieldKind::Float: return AppendFloat(out, *static_cast<const float*>(v));
    case FieldKind::String: return AppendString(out, *static_cast<const std::string*>(v));
    case FieldKind::Vec2: {
      auto& x = *static_cast<const Vec2*>(v);
      const float f[] = {x.x, x.y};
      return floats(f, 2);
    }
    case FieldKind::Vec3: {
      auto& x = *static_cast<const Vec3*>(v);
      const float f[] = {x.x, x.y, x.z};
      return floats(f, 3);
    }
    case FieldKind::Quat: {
      auto& q = *static_cast<const Quat*>(v);
      const float f[] = {q.x, q.y, q.z, q.w};
      return floats(f, 4);
    }
    case FieldKind::Color: {
      auto& c = *static_cast<const Color*>(v);
      const float f[] = {c.r, c.g, c.b, c.a};
      return floats(f, 4);
    }
    case FieldKind::List: {
      // The descriptor's accessors take a mutable pointer; the elements are only read here.
      void* p = const_cast<void*>(v);
      out += '[';
      for (size_t i = 0, n = t.size(v); i < n; ++i) {
        if (i) out += ',';
        if (!AppendJson(out, *t.element, t.at(p, i))) return false;
      }
      out += ']';
      return true;
    }
    case FieldKind::Map: {
      void* p = const_cast<void*>(v);
      // Has to run before keyList and valueList are read, so that both lists show the state the
      // hook leaves. It gets the caller's object itself, not a copy.
      t.beforeSave(p);
      out += "{\"keyData\":";
      if (!AppendJson(out, *t.keysList, t.keyList(p))) return false;
      out += ",\"valueData\":";
      if (!AppendJson(out, *t.valuesList, t.valueList(p))) return false;
      out += '}';
      return true;
    }
    case FieldKind::Record: {
      // The codec's objects list their keys in name order.
      const FieldInfo* order[32];
      size_t n = t.record->fields.size();
      // The order array is fixed to avoid an allocation; a record with more than 32 fields goes
      // through the codec instead.
      if (n > std::size(order)) return false;
      for (size_t i = 0; i < n; ++i) order[i] = &t.record->fields[i];
      // Sorts pointers, so the descriptor's own field order stays as it is.
      std::sort(order, order + n, [](const FieldInfo* a, const FieldInfo* b) { return a->name < b->name; });
      out += '{';
      for (size_t i = 0; i < n; ++i) {
        if (i) out += ',';
        if (!AppendString(out, order[i]->name)) return false;
        out += ':';
        if (!AppendJson(out, *order[i]->type, order[i]->access(const_cast<void*>(v)))) return false;
      }
      out += '}';
      return true;
    }
    case FieldKind::Ref: return false;
  }
  return false;
}
}  // namespace

// The JSON scratch takes room for the longest list the game saves (the carried stack at
// its last carry level, at most a few hundred characters) at once, not as it grows in play.
SaveStore::SaveStore(DatabaseTable& table, Log& log) : _table(table), _log(log) { _text.reserve(1024); }

// Returns false only when nothing was written to the table, and then one error line says why. A
// top-level string is stored as it is, without quotes or escapes; strings inside a list or record
// are escaped as JSON.
bool SaveStore::Set(const std::string& key, const TypeDesc& type, const void* value) {
  auto refuse = [&](const std::string& why) {
    _log.Error("save value \"" + key + "\" (" + type.name + ") not stored: " + why + "; the stored value stays as it was");
    return false;
  };
  switch (type.kind) {
    case FieldKind::Bool: _table.Set(key, DbValue::Integer(*static_cast<const bool*>(value) ? 1 : 0)); return true;
    case FieldKind::Int:
    case FieldKind::Enum: _table.Set(key, DbValue::Integer(*static_cast<const int32_t*>(value))); return true;
    case FieldKind::Float: {
      float f = *static_cast<const float*>(value);
      if (!std::isfinite(f)) return refuse(std::to_string(f) + " is not a finite number");
      _table.Set(key, DbValue::Real(f));
      return true;
    }
    case FieldKind::String: _table.Set(key, DbValue::Text(*static_cast<const std::string*>(value))); return true;
    case FieldKind::Ref: return refuse("object references cannot be saved");
    default: {
      // Drops what an earlier call left, including partial text from a failed attempt. The scratch
      // is shared by all calls, so a beforeSave hook must not call Set on the same store.
      _text.clear();
      if (AppendJson(_text, type, value)) {
        _table.SetText(key, _text);
        return true;
      }
      // Falling back is not yet a refusal: a list holding a non-ASCII string is encoded and stored
      // here, while one holding NaN or a reference is turned down by the next check.
      json j = fields::Encode(type, value);
      if (WouldNotLoadBack(j)) return refuse("it holds a NaN or infinite number or an object reference");
      _table.Set(key, DbValue::Text(j.dump()));
      return true;
    }
  }
}

// Every scalar check comes before the write to `dst`, so Missing and Mismatch leave the field as
// it was.
SaveStore::LoadResult SaveStore::Get(const std::string& key, const TypeDesc& type, void* dst) {
  const DbValue* v = _table.Find(key);
  if (!v) return LoadResult::Missing;
  auto mismatch = [&](const std::string& why) {
    _log.Error("save value \"" + key + "\" holds " + v->Describe() + ", which does not fit " + type.name + " (" + why +
               "); the field keeps its value");
    return LoadResult::Mismatch;
  };
  using T = DbValue::Type;
  auto int32 = [&](int64_t x) { return x >= INT32_MIN && x <= INT32_MAX; };
  switch (type.kind) {
    case FieldKind::Bool:
      // Only 0 and 1 count, the two values Set writes for a bool; a stored 2 is a mismatch, not
      // true.
      if (v->type != T::Integer || (v->integer != 0 && v->integer != 1)) return mismatch("expected 0 or 1");
      *static_cast<bool*>(dst) = v->integer == 1;
      return LoadResult::Loaded;
    case FieldKind::Int:
      if (v->type != T::Integer) return mismatch("expected an INTEGER");
      if (!int32(v->integer)) return mismatch("out of the 32-bit range");
      *static_cast<int32_t*>(dst) = int32_t(v->integer);
      return LoadResult::Loaded;
    case FieldKind::Enum:
      if (v->type != T::Integer) return mismatch("expected an INTEGER");
      // The range test must come first: 4294967296 would narrow to 0 and could pass as a valid
      // enum value.
      if (!int32(v->integer) || !type.enumInfo->NameOf(int32_t(v->integer)))
        return mismatch(std::to_string(v->integer) + " is not a " + type.enumInfo->name + " value");
      *static_cast<int32_t*>(dst) = int32_t(v->integer);
      return LoadResult::Loaded;
    case FieldKind::Float: {
      // An INTEGER is accepted for a float field. NAN only fills in for other types, which the
      // next line rejects.
      double d = v->type == T::Real ? v->real : v->type == T::Integer ? double(v->integer) : NAN;
      if (v->type != T::Real && v->type != T::Integer) return mismatch("expected a REAL");
      if (!std::isfinite(float(d))) return mismatch("not a finite float");
      *static_cast<float*>(dst) = float(d);
      return LoadResult::Loaded;
    }
    case FieldKind::String:
      if (v->type != T::Text) return mismatch("expected TEXT");
      *static_cast<std::string*>(dst) = v->text;
      return LoadResult::Loaded;
    case FieldKind::Ref: return mismatch("object references cannot be loaded");
    default: break;
  }
  // What is left are the composite kinds, which Set stores as JSON text.
  if (v->type != T::Text) return mismatch("expected JSON text");
  std::string why;
  if (!DecodeJson(v->text, type, dst, why)) return mismatch(why);
  return LoadResult::Loaded;
}

// Adds the field's declared range to the plain Get, for Int and Float only. The value is loaded
// first and checked in place: with 5 in the field, 500 stored and a maximum of 100, the field
// briefly holds 500, then gets 5 back and the result is Mismatch.
SaveStore::LoadResult SaveStore::Get(const std::string& key, const FieldInfo& field, void* dst) {
  const TypeDesc& type = *field.type;
  bool scalar = type.kind == FieldKind::Int || type.kind == FieldKind::Float;
  int32_t oldInt = 0;
  float oldFloat = 0;
  if (scalar && type.kind == FieldKind::Int) oldInt = *static_cast<int32_t*>(dst);
  if (scalar && type.kind == FieldKind::Float) oldFloat = *static_cast<float*>(dst);
  LoadResult r = Get(key, type, dst);
  if (r != LoadResult::Loaded || !scalar) return r;
  std::string range = field.OutOfRange(dst);
  if (range.empty()) return r;
  _log.Error("save value \"" + key + "\": " + range + "; the field keeps its value");
  if (type.kind == FieldKind::Int) *static_cast<int32_t*>(dst) = oldInt;
  else *static_cast<float*>(dst) = oldFloat;
  return LoadResult::Mismatch;
}

bool SaveStore::DecodeJson(const std::string& text, const TypeDesc& type, void* dst, std::string& why) {
  std::string error, at;
  // Runs ahead of the parser because it can name the place of the error, which the parse call
  // below does not report.
  if (!fields::CheckJsonText(text, error, at)) {
    why = (at.empty() ? std::string() : "at " + at + ": ") + error;
    return false;
  }
  // With exceptions turned off, bad text comes back as a discarded value and has to be tested for.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  // The decoder writes as it goes (a list is resized before its elements are read), so
  // keep the current value to put back if the stored one turns out not to fit.
  fields::EncodeOptions keepRefs;
  // References in the current value are kept as an [index, generation] pair. The default encoding
  // is null, which could not be turned back into the same handle.
  keepRefs.writeRef = [](Handle h) { return json::array({h.index, h.generation}); };
  json before = fields::Encode(type, dst, keepRefs);
  fields::Decoder decoder;  // no resolveRef: a reference in a save is an error
  if (decoder.Decode(type, dst, parsed)) return true;
  fields::Decoder restore;
  // Reads the pair written by keepRefs, so a field that held references gets the same handles
  // back.
  restore.resolveRef = [](const json& j, const TypeDesc&, Handle& out, std::string&) {
    out.index = j.at(0).get<uint32_t>();
    out.generation = j.at(1).get<uint32_t>();
    return true;
  };
  // Must run before returning false, since the failed decode may have left `dst` resized or half
  // filled.
  restore.Decode(type, dst, before);
  if (decoder.errors.empty()) {
    why = "does not decode";
    return false;
  }
  // Only the first error goes into the message.
  const fields::DecodeError& e = decoder.errors.front();
  why = (e.path.empty() ? std::string() : "at " + e.path + ": ") + e.message;
  return false;
}

bool SaveStore::HasKey(const std::string& key) const { return _table.Find(key) != nullptr; }

std::vector<std::string> SaveStore::Keys() const { return _table.Keys(); }
