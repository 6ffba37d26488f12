// One key-value table of the profile database, mirrored in memory.
//
// The whole table is read once when the profile opens (saves hold tens of keys, not
// thousands), so reads never touch SQLite and always see the current frame's writes.
// Writes change the mirror and mark the key; the owner writes the marked keys inside the
// frame's transaction and then calls MarkClean(). Writing a value equal to the stored one
// is no change at all, so a frame that only repeats values issues no SQL.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/stores/internal/Database.h"

class DatabaseTable {
 public:
  // `name` is one of our fixed table names, never user input.
  DatabaseTable(Database& db, const char* name);
  ~DatabaseTable();

  // Read only: true when the file has no such table or one of our shape. Run before
  // anything is written, so another program's database is left exactly as it was.
  static bool ShapeFits(Database& db, const char* name, std::string& error);
  // Creates the table if missing, prepares its statements and reads every row.
  // False (with `error`) when the file holds a table of that name with another shape.
  bool Open(std::string& error);

  const DbValue* Find(const std::string& key) const;
  void Set(const std::string& key, DbValue value);
  // Set(key, DbValue::Text(text)) that reuses the stored string's capacity.
  void SetText(const std::string& key, const std::string& text);
  void EraseAll();

  bool dirty() const { return _cleared || !_dirty.empty(); }
  size_t dirtyCount() const { return _dirty.size(); }
  // Statements WritePending runs: rows go in batches of up to kBatchRows per statement.
  size_t pendingStatements() const;
  // Writes the marked changes; the caller holds the transaction when the stores' pending
  // statements are more than one (a single statement is atomic by itself). Marks stay
  // until MarkClean(), so a failed commit is retried whole at the next one.
  bool WritePending(std::string& error);
  void MarkClean();

  size_t size() const { return _values.size(); }
  std::vector<std::string> Keys() const;  // sorted

 private:
  static constexpr size_t kBatchRows = 8;
  static std::string UpsertSql(const std::string& name, size_t rows = 1);
  Database& _db;
  std::string _name;
  std::unordered_map<std::string, DbValue> _values;
  // Keys to write, as pointers to the mirror's own keys (stable in an unordered map): a
  // change marks its key without copying or allocating. Tens of keys: a list will do.
  std::vector<const std::string*> _dirty;
  bool _cleared = false;                   // every stored row goes first
  std::unique_ptr<Database::Statement> _delete, _deleteAll;
  // _upserts[n - 1] writes n rows; all prepared when the table opens, so no commit compiles SQL.
  std::vector<std::unique_ptr<Database::Statement>> _upserts;
};
