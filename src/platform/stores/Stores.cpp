#include "platform/stores/Stores.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/stores/internal/Checkpointer.h"
#include "platform/stores/internal/Database.h"
#include "platform/stores/internal/DatabaseTable.h"
#include "platform/base/Log.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/SaveStore.h"

namespace fs = std::filesystem;

namespace {
bool Exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
  return buf;
}

// SQLite keeps these beside the main file; they belong to it and move with it.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// A log this long (pages of 4 KiB) is folded into the file by the worker; SQLite's own
// automatic checkpoint would do it at the same length, but inside the commit.
constexpr int kCheckpointPages = 1000;
constexpr int kQuitCheckpointWaitMs = 1000;  // for a worker's checkpoint still running
}  // namespace

std::string Stores::DefaultPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {  // a relative XDG_DATA_HOME is to be ignored
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : ".") + "/.local/share";
  }
  return base + "/nightclub/profile.db";
}

namespace {
// The file itself, whatever spelling or link named it: the lock and the companions go by
// this name, so two games can never open one file under two names.
std::string RealPath(const std::string& path) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : real.string();
}
}  // namespace

Stores::Stores(const std::string& path, Log& log) : _log(log), _path(path) {
  if (path.empty() || path == ":memory:") {
    OpenInMemory();
  } else {
    _path = RealPath(path);
    OpenProfile();
  }
}

void Stores::OpenProfile() {
  const std::string& path = _path;
  auto fail = [&](Status status, const std::string& message) {
    _status = status;
    _statusMessage = message;
    _log.Error(message);
    if (_lockFd >= 0) {
      ::close(_lockFd);  // also releases the lock
      _lockFd = -1;
    }
    OpenInMemory();
  };

  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::exists(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) return fail(Status::Failed, "cannot create the folder " + parent.string() + " for the profile database: " + ec.message() + "; playing without saving");
  }

  std::string error;
  std::string lockPath = path + ".lock";
  _lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (_lockFd < 0)
    return fail(Status::Failed, "cannot create the lock file " + lockPath + ": " + std::strerror(errno) + "; playing without saving");
  if (::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    if (e == EWOULDBLOCK)
      return fail(Status::Locked, "profile database " + path + " is in use by another running game (it holds " + lockPath +
                                      "); close that game first. The file was left as it is");
    return fail(Status::Failed, "cannot lock " + lockPath + ": " + std::strerror(e) + "; playing without saving");
  }

  OpenResult r = OpenFile(path, error);
  std::string movedNote;  // where a moved-aside file went, if a fresh one then fails too
  if (r == OpenResult::Damaged) {
    std::string why = error;
    std::string moveError;
    std::string moved = MoveAside(moveError);
    if (moved.empty())
      return fail(Status::Failed, "profile database " + path + " cannot be read (" + why + ") and cannot be moved aside (" + moveError +
                                      "); it was left as it is, playing without saving");
    r = OpenFile(path, error);
    if (r == OpenResult::Ok) {
      _status = Status::Recovered;
      _statusMessage = "profile database " + path + " could not be read (" + why + "); moved it to " + moved + " and started a fresh one";
      _log.Error(_statusMessage);
      _persistent = true;
      StartCheckpointer();
      return;
    }
    movedNote = " (the unreadable file was moved to " + moved + ")";
  }
  if (r == OpenResult::Busy && movedNote.empty())
    return fail(Status::Locked, "profile database " + path + " is busy: another program holds it (" + error + "); close it first. The file was left as it is");
  if (r != OpenResult::Ok)
    return fail(Status::Failed, "cannot open profile database " + path + ": " + error + movedNote + "; playing without saving");
  _persistent = true;
  StartCheckpointer();
  if (!_lostNote.empty()) {
    _statusMessage = _lostNote;
    _log.Error(_lostNote);
  }
}

void Stores::StartCheckpointer() {
  _checkpointer = std::make_unique<Checkpointer>(_path);
  sqlite3_wal_hook(_db->handle(), &Stores::OnWalCommit, this);
}

int Stores::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  auto* stores = static_cast<Stores*>(self);
  if (pages >= kCheckpointPages && stores->_checkpointer) stores->_checkpointer->Request();
  return SQLITE_OK;
}

void Stores::Checkpoint() {
  if (!_persistent || !_db->isOpen()) return;
  sqlite3* db = _db->handle();
  sqlite3_busy_timeout(db, kQuitCheckpointWaitMs);
  int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(db, 0);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)  // busy: the log stays, and is replayed on the next start
    _log.Warning("could not fold the write-ahead log into " + _path + ": " + sqlite3_errstr(rc) +
                 "; nothing is lost, the next start reads it");
}

unsigned Stores::backgroundCheckpoints() const { return _checkpointer ? _checkpointer->completed() : 0; }

Stores::~Stores() {
  Commit();
  _checkpointer.reset();
  _preferences.reset();
  _save.reset();
  _preferencesTable.reset();
  _saveTable.reset();
  _db.reset();
  if (_lockFd >= 0) ::close(_lockFd);
}

void Stores::OpenInMemory() {
  _persistent = false;
  std::string error;
  OpenResult r = OpenFile(":memory:", error);
  if (r != OpenResult::Ok) _log.Error("cannot start an in-memory store: " + error + "; nothing will be kept");
}

void Stores::ResetTables() {
  _preferences.reset();
  _save.reset();
  _preferencesTable = std::make_unique<DatabaseTable>(*_db, "preferences");
  _saveTable = std::make_unique<DatabaseTable>(*_db, "save");
  _preferences = std::make_unique<Preferences>(*_preferencesTable, _log);
  _save = std::make_unique<SaveStore>(*_saveTable, _log);
}

namespace {
Stores::OpenResult Classify(int rc);
}

// quick_check and the shape of our two tables, on a read-only connection that writes
// nothing, not even on closing: a file we end up moving aside leaves exactly as it came,
// write-ahead log included.
Stores::OpenResult Stores::Inspect(Database& db, const std::string& file, std::string& error) {
  _lostNote.clear();
  if (!Exists(file)) return OpenResult::Ok;
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) {
    // SQLite would take it for a new database; a profile that was written is never empty.
    if (!Exists(file + "-wal"))
      _lostNote = "profile database " + file + " is an empty file (its contents were lost); a fresh profile starts in it";
    return OpenResult::Ok;
  }
  uint32_t fileId = 0;
  bool haveFileId = ReadHeaderId(file, fileId);
  int rc = db.Open(file, error, /*readOnly=*/true);
  if (rc != SQLITE_OK) return Classify(rc);
  std::string check;
  if ((rc = db.Exec("PRAGMA quick_check", error, &check)) != SQLITE_OK) return Classify(rc);
  if (check != "ok") {
    error = "integrity check: " + check;
    return OpenResult::Damaged;
  }
  // Our profiles carry a random id in the header of the main file, set once when they are
  // created. Read through the write-ahead log it must stay the same: a log that changes
  // it holds another database's pages.
  std::string viewed;
  if (haveFileId && fileId != 0 && Exists(file + "-wal") && db.Exec("PRAGMA user_version", error, &viewed) == SQLITE_OK &&
      viewed != std::to_string(fileId)) {
    error = "its write-ahead log " + file + "-wal belongs to another database";
    return OpenResult::Damaged;
  }
  std::vector<std::string> lost;
  for (const char* table : {"preferences", "save"}) {
    std::string kind;
    std::string sql = std::string("SELECT count(*) FROM sqlite_master WHERE name = '") + table + "'";
    if (db.Exec(sql.c_str(), error, &kind) == SQLITE_OK && kind == "0") lost.push_back(table);
    if (DatabaseTable::ShapeFits(db, table, error)) continue;
    rc = db.lastCode();
    // A plain SQL error here means an object of our name with another shape: some other
    // program's database, which is as unreadable to us as a damaged one.
    if (rc == SQLITE_ERROR || rc == SQLITE_OK) {
      error = "not a nightclub profile: " + error;
      return OpenResult::Damaged;
    }
    return Classify(rc);
  }
  if (!lost.empty()) {
    std::string names = lost.size() == 2 ? "the preferences and save tables" : "the " + lost[0] + " table";
    _lostNote = "profile database " + file + " has lost " + names + "; " + (lost.size() == 2 ? "a fresh profile starts" : "it starts empty");
  }
  return OpenResult::Ok;
}

bool Stores::ReadHeaderId(const std::string& file, uint32_t& id) {
  // The user_version field of the 100-byte SQLite header, big-endian at offset 60.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char b[4];
  bool ok = ::pread(fd, b, 4, 60) == 4;
  ::close(fd);
  if (ok) id = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
  return ok;
}

Stores::OpenResult Stores::OpenFile(const std::string& file, std::string& error) {
  _checkpointer.reset();
  _preferences.reset();
  _save.reset();
  _preferencesTable.reset();
  _saveTable.reset();
  _db = std::make_unique<Database>();
  ResetTables();  // empty ones, so the stores still answer when opening fails
  auto close = [&](OpenResult r) {
    ResetTables();  // finalises the statements, so nothing keeps the file open
    _db->Close();
    return r;
  };

  if (file != ":memory:") {
    Database probe;
    std::string probeError;
    OpenResult look = Inspect(probe, file, probeError);
    if (look == OpenResult::Damaged || look == OpenResult::Busy) {
      error = probeError;
      return close(look);
    }
    // Anything else (a hot journal that only a writer may roll back, say) is left to
    // the writing connection below, which reports it.
  }
  int rc = _db->Open(file, error);
  if (rc != SQLITE_OK) return close(Classify(rc));
  if (_db->readOnly()) {
    error = "the file is read-only";
    return close(OpenResult::Failed);
  }
  std::string mode;
  if (file != ":memory:") {
    std::string id;
    if ((rc = _db->Exec("PRAGMA user_version", error, &id)) != SQLITE_OK) return close(Classify(rc));
    if (id == "0") {
      // Written with a rollback journal, so it lands in the main file itself and not only in
      // a log: the check above compares the two.
      if ((rc = _db->Exec("PRAGMA journal_mode=DELETE", error, &mode)) != SQLITE_OK) return close(Classify(rc));
      std::string set = "PRAGMA user_version=" + std::to_string(NewId());
      if ((rc = _db->Exec(set.c_str(), error)) != SQLITE_OK) return close(Classify(rc));
    }
  }
  if ((rc = _db->Exec("PRAGMA journal_mode=WAL", error, &mode)) != SQLITE_OK) return close(Classify(rc));
  if ((rc = _db->Exec("PRAGMA synchronous=NORMAL", error)) != SQLITE_OK) return close(Classify(rc));
  // Checkpoints wait on the disk: never inside a commit (see Checkpointer).
  if ((rc = _db->Exec("PRAGMA wal_autocheckpoint=0", error)) != SQLITE_OK) return close(Classify(rc));
  for (DatabaseTable* t : {_preferencesTable.get(), _saveTable.get()})
    if (!t->Open(error)) return close(Classify(_db->lastCode()));
  return OpenResult::Ok;
}

uint32_t Stores::NewId() {
  std::random_device rd;
  uint32_t id = 0;
  while (id == 0) id = rd() & 0x7fffffffu;  // positive: the pragma reads it back signed
  return id;
}

namespace {
Stores::OpenResult Classify(int rc) {
  rc &= 0xff;  // the primary code of an extended one
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) return Stores::OpenResult::Damaged;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return Stores::OpenResult::Busy;
  return Stores::OpenResult::Failed;
}
}  // namespace

std::string Stores::MoveAside(std::string& error) {
  std::string base = _path + ".corrupt-" + UtcStamp();
  std::string target = base;
  for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  if (std::rename(_path.c_str(), target.c_str()) != 0) {
    error = std::strerror(errno);
    return {};
  }
  for (const char* suffix : kCompanions) {
    std::string from = _path + suffix;
    if (!Exists(from)) continue;
    if (std::rename(from.c_str(), (target + suffix).c_str()) == 0) continue;
    // A stale log left beside a fresh database would be replayed into it.
    if (std::remove(from.c_str()) != 0) {
      std::rename(target.c_str(), _path.c_str());  // put the main file back: nothing moved
      error = "cannot move " + from + ": " + std::strerror(errno);
      return {};
    }
    _log.Warning("could not move " + from + " beside " + target + "; removed it");
  }
  return target;
}

void Stores::Commit() {
  if (!_preferencesTable->dirty() && !_saveTable->dirty()) return;
  std::string error;
  // Most frames change one or two values: one statement writes them and is its own
  // transaction. More than one statement goes inside BEGIN ... COMMIT, all or nothing.
  bool single = _preferencesTable->pendingStatements() + _saveTable->pendingStatements() == 1;
  bool ok = _db->isOpen() && (single || _db->ExecKept("BEGIN", error) == SQLITE_OK) && _preferencesTable->WritePending(error) &&
            _saveTable->WritePending(error) && (single || _db->ExecKept("COMMIT", error) == SQLITE_OK);
  if (!ok) {
    if (_db->inTransaction()) {
      std::string ignored;
      _db->Exec("ROLLBACK", ignored);
    }
    if (!_commitFailing) {
      _commitError = "could not write the profile database " + _path + ": " + (error.empty() ? "not open" : error);
      _log.Error(_commitError + "; the changes are kept and written at the next commit");
    }
    _commitFailing = true;
    return;
  }
  _preferencesTable->MarkClean();
  _saveTable->MarkClean();
  ++_commits;
  if (_commitFailing) _log.Info("profile database " + _path + " written again");
  _commitFailing = false;
  _commitError.clear();
}

uint64_t Stores::sqlStatements() const { return _db->statementsRun(); }

int64_t Stores::rowsWritten() const { return _db->totalChanges(); }
