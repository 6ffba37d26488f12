// The save store: typed values under string keys (object name + field name), in the
// profile database's `save` table, readable with the sqlite3 shell:
//   bool, int, enum -> INTEGER     float -> REAL     string -> TEXT
//   everything else (vectors, lists, records, maps) -> JSON text: [1.5,0.0,2.0],
//   [{"collectableType":0,"needed":12}] (enumerations as numbers)
// Changes are kept in memory and written with the frame's commit (Stores::Commit).
#pragma once
#include <string>
#include <vector>

#include "platform/core/FieldRegistry.h"  // TypeDesc and TypeOf<T> for the typed helpers

class DatabaseTable;
class Log;

class SaveStore {
 public:
  enum class LoadResult { Missing, Loaded, Mismatch };

  SaveStore(DatabaseTable& table, Log& log);

  // Stores `value` (of `type`) under `key`. False, with an error line, for a value that
  // cannot be stored faithfully (a NaN or infinite number, an object reference); the
  // stored value then stays as it was.
  bool Set(const std::string& key, const TypeDesc& type, const void* value);
  // Missing: no such key, `dst` untouched. Loaded: `dst` holds the stored value.
  // Mismatch: the stored value does not fit `type`; one error line names the key, the
  // stored value and the expected type, and `dst` keeps exactly the value it had.
  LoadResult Get(const std::string& key, const TypeDesc& type, void* dst);
  // The same for a registered field, whose bounds (FieldInfo::Range) a stored number must
  // keep as well; one outside them is a Mismatch.
  LoadResult Get(const std::string& key, const FieldInfo& field, void* dst);
  bool HasKey(const std::string& key) const;
  // The JSON half of Get, for values held as text: false with `why` when `text` does not
  // fit `type`, and then `dst` keeps exactly the value it had.
  static bool DecodeJson(const std::string& text, const TypeDesc& type, void* dst, std::string& why);
  std::vector<std::string> Keys() const;  // sorted

  template <class T>
  bool Set(const std::string& key, const T& value) {
    return Set(key, *TypeOf<T>(), &value);
  }
  template <class T>
  LoadResult Get(const std::string& key, T& dst) {
    return Get(key, *TypeOf<T>(), &dst);
  }

 private:
  DatabaseTable& _table;
  Log& _log;
  std::string _text;  // reused for each value's JSON text
};
