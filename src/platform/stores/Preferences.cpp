/*
 * Reads and writes numbers through the table, and checks on every read that the stored value fits
 * the type asked for. A value that does not fit yields the caller's default and stays in the
 * table. The set of reported keys keeps the log to one line per key until that key is written or
 * everything is erased.
 */
#include "platform/stores/Preferences.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/stores/internal/DatabaseTable.h"
#include "platform/base/Log.h"

Preferences::Preferences(DatabaseTable& table, Log& log) : _table(table), _log(log) {}

void Preferences::ReportMismatch(const std::string& key, const std::string& stored, const char* wanted, const std::string& fallback) const {
  // Reported once per key: the getter may be read every frame.
  if (!_reported.insert(key).second) return;
  _log.Error("preference \"" + key + "\" holds " + stored + ", which is not " + wanted + "; using " + fallback +
             " (the stored value is left as it is until the game writes this key)");
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
  const DbValue* v = _table.Find(key);
  if (!v) return defaultValue;
  // The range is tested before narrowing: a stored 3000000000 is reported and gives the default,
  // not a wrapped int.
  if (v->type == DbValue::Type::Integer && v->integer >= INT32_MIN && v->integer <= INT32_MAX) return int(v->integer);
  ReportMismatch(key, v->Describe(), "an int", std::to_string(defaultValue));
  return defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  const DbValue* v = _table.Find(key);
  if (!v) return defaultValue;
  // Finiteness is tested after narrowing, since a REAL such as 1e300 is finite as a double but has
  // no finite float.
  if (v->type == DbValue::Type::Real && std::isfinite(float(v->real))) return float(v->real);
  // Integers beyond 2^24 may round here: 16777217 reads as 16777216.
  if (v->type == DbValue::Type::Integer) return float(v->integer);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", defaultValue);
  ReportMismatch(key, v->Describe(), "a float", buf);
  return defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
  // The write replaces whatever was reported, so a later mismatch under this key is logged anew.
  _reported.erase(key);
  _table.Set(key, DbValue::Integer(value));
}

void Preferences::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    // SQLite would store NaN as NULL; keep the last good value instead.
    _log.Error("preference \"" + key + "\": " + std::to_string(value) + " is not a finite number; not stored");
    return;
  }
  // Reached only by a finite value; a refused one leaves both the stored value and the reported
  // mark alone.
  _reported.erase(key);
  _table.Set(key, DbValue::Real(value));
}

bool Preferences::HasKey(const std::string& key) const { return _table.Find(key) != nullptr; }

void Preferences::DeleteAll() {
  _reported.clear();
  _table.EraseAll();
}
