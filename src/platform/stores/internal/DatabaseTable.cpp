#include "platform/stores/internal/DatabaseTable.h"

#include <sqlite3.h>

#include <algorithm>

namespace {
// A saved text (a list written as JSON) is rewritten in place as it changes; it is held with
// room for a longer one from the start, so a list that grows in play (the carried stack)
// does not allocate in the frame that saves it.
constexpr size_t kTextRoom = 256;

void GiveTextRoom(DbValue& v) {
  if (v.type == DbValue::Type::Text && v.text.capacity() < kTextRoom) v.text.reserve(kTextRoom);
}
}  // namespace

DatabaseTable::DatabaseTable(Database& db, const char* name) : _db(db), _name(name) {}
DatabaseTable::~DatabaseTable() = default;

std::string DatabaseTable::UpsertSql(const std::string& name, size_t rows) {
  std::string sql = "INSERT INTO " + name + "(key, value) VALUES";
  for (size_t i = 0; i < rows; ++i)
    sql += (i ? ",(?" : "(?") + std::to_string(2 * i + 1) + ", ?" + std::to_string(2 * i + 2) + ")";
  return sql + " ON CONFLICT(key) DO UPDATE SET value = excluded.value";
}

bool DatabaseTable::ShapeFits(Database& db, const char* name, std::string& error) {
  auto kind = db.Prepare("SELECT type FROM sqlite_master WHERE name = ?1", error);
  if (!kind) return false;
  kind->BindText(1, name);
  int rc = kind->Step();
  if (rc == SQLITE_DONE) return true;  // created when the profile opens
  if (rc != SQLITE_ROW) {
    error = db.lastMessage();
    return false;
  }
  std::string type = kind->ColumnText(0);
  if (type != "table") {
    error = std::string("\"") + name + "\" is a " + type + ", not a table";
    return false;
  }
  // Compiling the upsert reads the schema only; it compiles when `key` is the table's
  // primary key and `value` a column, which is the shape we write.
  return db.Prepare(UpsertSql(name).c_str(), error) != nullptr;
}

bool DatabaseTable::Open(std::string& error) {
  // The table name is one of two literals; everything else is bound.
  std::string create = "CREATE TABLE IF NOT EXISTS " + _name + "(key TEXT PRIMARY KEY, value)";
  if (_db.Exec(create.c_str(), error) != SQLITE_OK) return false;
  std::string select = "SELECT key, value FROM " + _name;
  std::string del = "DELETE FROM " + _name + " WHERE key = ?1";
  std::string delAll = "DELETE FROM " + _name;
  auto read = _db.Prepare(select.c_str(), error);
  if (!read) return false;
  _upserts.clear();
  for (size_t rows = 1; rows <= kBatchRows; ++rows) {
    _upserts.push_back(_db.Prepare(UpsertSql(_name, rows).c_str(), error));
    if (!_upserts.back()) return false;
  }
  _delete = _db.Prepare(del.c_str(), error);
  _deleteAll = _db.Prepare(delAll.c_str(), error);
  if (!_delete || !_deleteAll) return false;
  _values.clear();
  int rc;
  while ((rc = read->Step()) == SQLITE_ROW) {
    DbValue& v = _values[read->ColumnText(0)];
    v = read->ColumnValue(1);
    GiveTextRoom(v);
  }
  if (rc != SQLITE_DONE) {
    error = _db.lastMessage();
    return false;
  }
  return true;
}

const DbValue* DatabaseTable::Find(const std::string& key) const {
  auto it = _values.find(key);
  return it == _values.end() ? nullptr : &it->second;
}

void DatabaseTable::Set(const std::string& key, DbValue value) {
  auto it = _values.find(key);
  if (it != _values.end() && it->second == value) return;
  const bool added = it == _values.end();
  if (added) it = _values.emplace(key, DbValue{}).first;
  it->second = std::move(value);
  if (added) GiveTextRoom(it->second);
  if (std::find(_dirty.begin(), _dirty.end(), &it->first) == _dirty.end()) _dirty.push_back(&it->first);
}

void DatabaseTable::SetText(const std::string& key, const std::string& text) {
  auto it = _values.find(key);
  if (it == _values.end()) return Set(key, DbValue::Text(text));
  DbValue& v = it->second;
  if (v.type == DbValue::Type::Text && v.text == text) return;
  v.type = DbValue::Type::Text;
  v.integer = 0;
  v.real = 0;
  if (v.text.capacity() < text.size()) v.text.reserve(std::max(text.size() * 2, kTextRoom));
  v.text.assign(text);
  if (std::find(_dirty.begin(), _dirty.end(), &it->first) == _dirty.end()) _dirty.push_back(&it->first);
}

void DatabaseTable::EraseAll() {
  if (_values.empty() && _dirty.empty()) return;  // the file holds no rows either: no change
  _values.clear();
  _dirty.clear();
  _cleared = true;
}

bool DatabaseTable::WritePending(std::string& error) {
  auto run = [&](Database::Statement& s) {
    int rc = s.Step();
    s.Reset();
    if (rc != SQLITE_DONE) {
      error = "writing " + _name + ": " + _db.lastMessage();
      return false;
    }
    return true;
  };
  if (_upserts.size() != kBatchRows) {
    error = "the " + _name + " table is not open";
    return false;
  }
  if (_cleared && !run(*_deleteAll)) return false;
  for (size_t first = 0; first < _dirty.size(); first += kBatchRows) {
    size_t rows = std::min(kBatchRows, _dirty.size() - first);
    Database::Statement& upsert = *_upserts[rows - 1];
    for (size_t i = 0; i < rows; ++i) {
      const std::string& key = *_dirty[first + i];
      // Both stay put until the statement is reset: the mirror is not touched meanwhile.
      upsert.BindTextKept(int(2 * i + 1), key);
      upsert.BindValueKept(int(2 * i + 2), _values.find(key)->second);
    }
    if (!run(upsert)) return false;
  }
  return true;
}

size_t DatabaseTable::pendingStatements() const {
  return (_cleared ? 1 : 0) + (_dirty.size() + kBatchRows - 1) / kBatchRows;
}

void DatabaseTable::MarkClean() {
  _dirty.clear();
  _cleared = false;
}

std::vector<std::string> DatabaseTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_values.size());
  for (auto& [k, v] : _values) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  return keys;
}
