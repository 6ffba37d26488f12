// The profile database holding the preferences store and the save store.
//
// One SQLite file per player profile with two tables anyone can read with the sqlite3
// shell: preferences(key TEXT PRIMARY KEY, value) and save(key TEXT PRIMARY KEY, value).
// Write-ahead log with synchronous=NORMAL: a commit is safe once written, even if the
// process is killed right after. Every change of a frame goes into one transaction at
// Commit() (end of frame, pause, quit); a frame without changes runs no SQL at all.
// No commit ever checkpoints (that would wait on the disk inside a frame): a worker thread
// folds the log into the file once it grows long, and Checkpoint() does it at pause and quit.
// While the game runs it holds the file for its process alone (its connections share the
// log's index in memory, so a commit takes its locks without a system call); another
// program, the sqlite3 shell included, opens the profile once the game has quit, and one
// that holds it open when the game starts makes the game play in memory (Locked).
//
// Opening never crashes and never loses a file:
// - a file that is not a database, or fails SQLite's quick check, is moved aside to
//   FILE.corrupt-<UTC time> (with its -wal and -shm) and a fresh database is started;
// - a file that another running game holds (an exclusive lock on FILE.lock) is left
//   alone: status Locked, and the stores run in memory only;
// - any other failure (no permission, a folder in the way): status Failed, in memory;
// - a write-ahead log that belongs to another database (our profiles keep a random id in
//   the main file's header; the log must not change it) is moved aside with the file;
// - a file that lost its tables, or a profile that became an empty file, is opened and
//   said in one error line (statusMessage()) before the fresh tables start.
// The lock and the companion files go by the real file, so a link or another spelling of
// the path is the same profile.
// The problem is logged as an error and kept in statusMessage().
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
class Log;
class Checkpointer;
class Database;
class DatabaseTable;
class Preferences;
class SaveStore;

class Stores {
 public:
  enum class Status {
    Ok,         // the file opened as it was
    Recovered,  // the old file was moved aside; statusMessage() says where
    Locked,     // another running game or program holds the file; nothing is written to it
    Failed,     // the file could not be opened; nothing is written to it
  };

  // `path`: the profile file, or ":memory:" (tests). The parent folder is created if
  // missing.
  Stores(const std::string& path, Log& log);
  ~Stores();  // commits what is pending
  Stores(const Stores&) = delete;
  Stores& operator=(const Stores&) = delete;

  // $XDG_DATA_HOME/nightclub/profile.db, or ~/.local/share/nightclub/profile.db.
  static std::string DefaultPath();

  void Commit();  // end of frame, pause and quit: one transaction for the frame's changes
  // Folds the whole write-ahead log into the file and empties it (pause and quit). Waits
  // on the disk: never call it from a frame.
  void Checkpoint();

  Preferences& preferences() { return *_preferences; }
  SaveStore& save() { return *_save; }

  Status status() const { return _status; }
  const std::string& statusMessage() const { return _statusMessage; }  // empty when Ok
  const std::string& path() const { return _path; }
  bool persistent() const { return _persistent; }  // false: in memory only

  // Counters for tests and benchmarks.
  uint64_t commits() const { return _commits; }   // transactions written
  // True from a commit that could not be written until one that could: the frames since
  // then are not stored. commitError() names the file and SQLite's reason.
  bool commitFailing() const { return _commitFailing; }
  const std::string& commitError() const { return _commitError; }
  unsigned backgroundCheckpoints() const;         // worker checkpoints that folded frames into the file
  uint64_t sqlStatements() const;                 // statements run since the file opened
  int64_t rowsWritten() const;                    // SQLite's total changes since open

  enum class OpenResult { Ok, Damaged, Busy, Failed };  // how opening a file went

 private:
  OpenResult Inspect(Database& db, const std::string& file, std::string& error);
  OpenResult OpenFile(const std::string& file, std::string& error);
  void OpenProfile();
  void OpenInMemory();
  void ResetTables();
  bool AcquireLock(std::string& error);
  std::string MoveAside(std::string& error);
  static bool ReadHeaderId(const std::string& file, uint32_t& id);
  static uint32_t NewId();
  static int OnWalCommit(void* self, sqlite3*, const char*, int pages);
  void StartCheckpointer();

  Log& _log;
  std::string _path;
  Status _status = Status::Ok;
  std::string _statusMessage;
  bool _persistent = false;
  bool _commitFailing = false;
  std::string _commitError;
  std::string _lostNote;  // the file lost its contents or tables: said once it is open
  int _lockFd = -1;
  uint64_t _commits = 0;
  std::unique_ptr<Database> _db;
  std::unique_ptr<Checkpointer> _checkpointer;  // persistent files only; stopped before _db closes
  std::unique_ptr<DatabaseTable> _preferencesTable;
  std::unique_ptr<DatabaseTable> _saveTable;
  std::unique_ptr<Preferences> _preferences;
  std::unique_ptr<SaveStore> _save;
};
