// The preferences store: small global integers and floats under string keys ("Money",
// "Playtime", "IsVibrationEnabled"), in the profile database's `preferences` table.
// Changes are kept in memory and written with the frame's commit (Stores::Commit).
#pragma once
#include <string>
#include <unordered_set>

class DatabaseTable;
class Log;

class Preferences {
 public:
  Preferences(DatabaseTable& table, Log& log);

  // A stored value of another type is reported once (one error line naming the key, the
  // stored value and the type asked for) and reads as `defaultValue`. A float preference
  // reads an integer value as that number.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);  // NaN or infinity: error line, not stored
  bool HasKey(const std::string& key) const;
  void DeleteAll();  // erases every preference (written at the next commit)

 private:
  void ReportMismatch(const std::string& key, const std::string& stored, const char* wanted, const std::string& fallback) const;
  DatabaseTable& _table;
  Log& _log;
  mutable std::unordered_set<std::string> _reported;  // keys whose bad value was reported
};
