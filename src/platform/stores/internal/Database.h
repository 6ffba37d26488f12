// A thin owner of one SQLite connection and its prepared statements. Only fixed SQL text
// is ever prepared here; every key and value goes in through a bound parameter.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One stored value as SQLite holds it (the column has no declared type, so each row keeps
// the storage class it was written with).
struct DbValue {
  enum class Type : uint8_t { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;  // Text and Blob bytes

  static DbValue Integer(int64_t v);
  static DbValue Real(double v);
  static DbValue Text(std::string v);
  bool operator==(const DbValue& o) const;
  // For error lines: "5 (INTEGER)", "'abc' (TEXT)", long text cut short.
  std::string Describe() const;
};

class Database {
 public:
  // The file system layer under every writing connection of the profile: the first read
  // takes one lock on the file for the whole process, held until its last connection
  // closes, and the log's index lives in the process's memory. A commit then takes its
  // read and write locks without a system call (six fewer per commit than with the shared
  // index file), while the stores' own connections (the game's and the checkpoint
  // worker's) still share the file as before. Another process cannot open the profile
  // while the game has it: the sqlite3 shell reads it once the game has quit.
  static constexpr const char* kLockedVfs = "unix-excl";
  // What writing connections open with: kLockedVfs, writing each log frame in one call
  // (FrameWriteVfs) where that layer could be set up.
  static const char* WriterVfs();

  class Statement {
   public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void BindText(int index, const std::string& text);  // 1-based, like SQLite
    void BindValue(int index, const DbValue& value);
    // Bound without a copy: the text must stay unchanged until Reset().
    void BindTextKept(int index, const std::string& text);
    void BindValueKept(int index, const DbValue& value);
    int Step();    // SQLITE_ROW, SQLITE_DONE or an error code; counts towards statementsRun()
    void Reset();  // ready to run again; bindings cleared
    std::string ColumnText(int column) const;
    DbValue ColumnValue(int column) const;

   private:
    friend class Database;
    Statement(Database& db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    Database& _db;
    sqlite3_stmt* _stmt;
  };

  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Returns SQLite's result code; on failure `error` says why and the connection is closed.
  // `readOnly`: a look that never writes, and never checkpoints or deletes the
  // write-ahead log when it closes.
  int Open(const std::string& path, std::string& error, bool readOnly = false);
  void Close();
  bool isOpen() const { return _db != nullptr; }
  bool readOnly() const;    // opened, but the file cannot be written
  bool inTransaction() const;

  // nullptr on failure, with `error` and lastCode() set.
  std::unique_ptr<Statement> Prepare(const char* sql, std::string& error);
  // Runs fixed SQL (pragmas, schema) to completion; the first result row's first column
  // goes to `firstValue` when given. Returns SQLite's result code (SQLITE_OK on success).
  int Exec(const char* sql, std::string& error, std::string* firstValue = nullptr);
  // Exec for fixed SQL run every frame (BEGIN, COMMIT): prepared once and kept, so a
  // commit neither parses nor allocates. `sql` must be a literal.
  int ExecKept(const char* sql, std::string& error);

  int lastCode() const { return _lastCode; }
  std::string lastMessage() const;
  uint64_t statementsRun() const { return _steps; }  // every step of every statement
  int64_t totalChanges() const;                      // rows written since open
  sqlite3* handle() const { return _db; }            // for hooks the stores install

 private:
  sqlite3* _db = nullptr;
  int _lastCode = 0;
  std::vector<std::pair<const char*, std::unique_ptr<Statement>>> _kept;  // finalised on Close
  uint64_t _steps = 0;
};
