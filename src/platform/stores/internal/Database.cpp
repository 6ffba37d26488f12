/*
 * Wraps one SQLite connection: opens it, compiles statements, moves typed values in and out, and
 * turns failures into a result code plus a message. Open comes first, since Prepare and the two
 * Exec calls hand the connection straight to SQLite. A Statement refers back to its Database,
 * where Step counts itself and records errors, so the Database must outlive it. Exec compiles its
 * SQL on every call, while ExecKept stores the compiled statement in a list that Close empties
 * before it closes the connection.
 */
#include "platform/stores/internal/Database.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/stores/internal/FrameWriteVfs.h"

DbValue DbValue::Integer(int64_t v) {
  DbValue d;
  d.type = Type::Integer;
  d.integer = v;
  return d;
}

DbValue DbValue::Real(double v) {
  DbValue d;
  d.type = Type::Real;
  d.real = v;
  return d;
}

DbValue DbValue::Text(std::string v) {
  DbValue d;
  d.type = Type::Text;
  d.text = std::move(v);
  return d;
}

// The type is compared first, so Integer 1 and Real 1.0 differ and DatabaseTable::Set still writes
// a change of storage class. Two Nulls are equal here, unlike in SQL.
bool DbValue::operator==(const DbValue& o) const {
  if (type != o.type) return false;
  switch (type) {
    case Type::Null: return true;
    case Type::Integer: return integer == o.integer;
    case Type::Real: return real == o.real;
    case Type::Text:
    case Type::Blob: return text == o.text;
  }
  return false;
}

std::string DbValue::Describe() const {
  switch (type) {
    case Type::Null: return "NULL";
    case Type::Integer: return std::to_string(integer) + " (INTEGER)";
    case Type::Real: {
      char buf[40];
      // Nine significant digits: 0.1 prints as 0.1, and 1234567890 as 1.23456789e+09.
      std::snprintf(buf, sizeof buf, "%.9g (REAL)", real);
      return buf;
    }
    case Type::Text: {
      // Counted in bytes: a text of 80 bytes is shown whole, one of 81 as its first 80 and three
      // dots.
      const size_t kShown = 80;
      std::string shown = text.size() > kShown ? text.substr(0, kShown) + "..." : text;
      return "'" + shown + "' (TEXT)";
    }
    case Type::Blob: return "a " + std::to_string(text.size()) + "-byte BLOB";
  }
  return "?";
}

// ---- Statement ------------------------------------------------------------------------

Database::Statement::~Statement() { sqlite3_finalize(_stmt); }

// SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the caller may change
// or drop the text at once.
void Database::Statement::BindText(int index, const std::string& text) {
  sqlite3_bind_text(_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Binds with the call that matches the value's type, so the row is stored in that same storage
// class and ColumnValue reads back an equal type.
void Database::Statement::BindValue(int index, const DbValue& v) {
  switch (v.type) {
    case DbValue::Type::Null: sqlite3_bind_null(_stmt, index); break;
    case DbValue::Type::Integer: sqlite3_bind_int64(_stmt, index, v.integer); break;
    case DbValue::Type::Real: sqlite3_bind_double(_stmt, index, v.real); break;
    case DbValue::Type::Text: BindText(index, v.text); break;
    case DbValue::Type::Blob: sqlite3_bind_blob(_stmt, index, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT); break;
  }
}

void Database::Statement::BindTextKept(int index, const std::string& text) {
  sqlite3_bind_text(_stmt, index, text.data(), int(text.size()), SQLITE_STATIC);
}

// Only Text and Blob point at memory outside the statement; numbers and Null are passed by value,
// so they take the ordinary path.
void Database::Statement::BindValueKept(int index, const DbValue& v) {
  switch (v.type) {
    case DbValue::Type::Text: BindTextKept(index, v.text); break;
    case DbValue::Type::Blob: sqlite3_bind_blob(_stmt, index, v.text.data(), int(v.text.size()), SQLITE_STATIC); break;
    default: BindValue(index, v); break;
  }
}

// Counted before the step runs, so failed steps count too: reading three rows to the end adds
// four. Success codes leave _lastCode as it was.
int Database::Statement::Step() {
  ++_db._steps;
  int rc = sqlite3_step(_stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) _db._lastCode = rc;
  return rc;
}

// SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing the
// bindings also drops the pointers left by BindTextKept and BindValueKept, after which their owner
// may change the strings.
void Database::Statement::Reset() {
  sqlite3_reset(_stmt);
  sqlite3_clear_bindings(_stmt);
}

std::string Database::Statement::ColumnText(int column) const {
  const unsigned char* t = sqlite3_column_text(_stmt, column);
  // The length is asked for after the text, because fetching the text may convert the value and
  // change its byte count. A NULL column gives an empty string.
  return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(_stmt, column))) : std::string();
}

DbValue Database::Statement::ColumnValue(int column) const {
  DbValue v;
  // The type has to be read before any value is fetched: a fetch may convert the column, and its
  // type is undefined afterwards.
  switch (sqlite3_column_type(_stmt, column)) {
    case SQLITE_INTEGER:
      v.type = DbValue::Type::Integer;
      v.integer = sqlite3_column_int64(_stmt, column);
      break;
    case SQLITE_FLOAT:
      v.type = DbValue::Type::Real;
      v.real = sqlite3_column_double(_stmt, column);
      break;
    case SQLITE_TEXT:
      v.type = DbValue::Type::Text;
      v.text = ColumnText(column);
      break;
    case SQLITE_BLOB: {
      v.type = DbValue::Type::Blob;
      const void* p = sqlite3_column_blob(_stmt, column);
      int n = sqlite3_column_bytes(_stmt, column);
      // SQLite returns a null pointer for a zero-length blob; the value then stays a Blob with no
      // bytes.
      if (p && n > 0) v.text.assign(static_cast<const char*>(p), size_t(n));
      break;
    }
    // SQLITE_NULL ends here, and a new DbValue is already Null.
    default: break;
  }
  return v;
}

// ---- Database -------------------------------------------------------------------------

Database::~Database() { Close(); }

const char* Database::WriterVfs() { return FrameWriteVfs::Register() ? FrameWriteVfs::kName : kLockedVfs; }

int Database::Open(const std::string& path, std::string& error, bool readOnly) {
  Close();
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // A look leaves the file to others as it found it; a writer holds it for the process.
  _lastCode = sqlite3_open_v2(path.c_str(), &_db, flags, readOnly ? nullptr : WriterVfs());
  if (_lastCode != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and the message belongs to
    // it, so it is copied before Close. With no connection there is only the general text for the
    // code.
    error = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(_lastCode);
    Close();
    return _lastCode;
  }
  // A program that held the file when the game opened it may be finishing a read: wait
  // for it briefly instead of failing at once.
  sqlite3_busy_timeout(_db, 200);
  // By default the last connection to close folds the log into the file and deletes it.
  if (readOnly) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return SQLITE_OK;
}

// The kept statements are finalised first. If a statement from Prepare is still alive,
// sqlite3_close_v2 lets the connection linger until that one is finalised too. _lastCode is left
// alone, which lets Open return it after closing.
void Database::Close() {
  _kept.clear();
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

// Compiles the first statement in the text only; whatever follows it is ignored, as no tail
// pointer is asked for.
std::unique_ptr<Database::Statement> Database::Prepare(const char* sql, std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  _lastCode = sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr);
  if (_lastCode != SQLITE_OK) {
    error = sqlite3_errmsg(_db);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return std::unique_ptr<Statement>(new Statement(*this, stmt));
}

int Database::Exec(const char* sql, std::string& error, std::string* firstValue) {
  auto stmt = Prepare(sql, error);
  if (!stmt) return _lastCode;
  bool first = true;
  int rc;
  while ((rc = stmt->Step()) == SQLITE_ROW) {
    // With no rows, firstValue keeps what the caller put there.
    if (first && firstValue) *firstValue = stmt->ColumnText(0);
    first = false;
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(_db);
    return rc;
  }
  _lastCode = SQLITE_OK;
  return SQLITE_OK;
}

int Database::ExecKept(const char* sql, std::string& error) {
  Statement* stmt = nullptr;
  // Compares addresses, not characters. The same SQL written in two places may be compiled twice,
  // but a buffer refilled with other SQL would find the old statement.
  for (auto& [text, kept] : _kept)
    if (text == sql) stmt = kept.get();
  if (!stmt) {
    auto made = Prepare(sql, error);
    if (!made) return _lastCode;
    // The statement lives on the heap, so this pointer stays good when ownership moves into _kept
    // and when that vector grows.
    stmt = made.get();
    _kept.emplace_back(sql, std::move(made));
  }
  int rc;
  while ((rc = stmt->Step()) == SQLITE_ROW) {
  }
  sqlite3_reset(stmt->_stmt);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(_db);
    _lastCode = rc;
    return rc;
  }
  // A statement found in _kept skips Prepare, so an error code from earlier would otherwise
  // remain.
  _lastCode = SQLITE_OK;
  return SQLITE_OK;
}

std::string Database::lastMessage() const { return _db ? sqlite3_errmsg(_db) : std::string("not open"); }

int64_t Database::totalChanges() const { return _db ? sqlite3_total_changes64(_db) : 0; }

// SQLite answers -1 for an unknown database name, which must not count as read-only.
bool Database::readOnly() const { return _db && sqlite3_db_readonly(_db, "main") == 1; }

// SQLite is asked each time because it can roll a transaction back by itself after some errors,
// and a flag kept here would miss that.
bool Database::inTransaction() const { return _db && sqlite3_get_autocommit(_db) == 0; }
