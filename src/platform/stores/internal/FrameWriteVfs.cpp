/*
 * Stacks a file system layer on another one and joins pairs of log writes into one. Register fills
 * in the layer's table; from then on SQLite calls Open, which sets up the real file behind ours
 * and picks a method table of the matching version. On a log file, Write copies a 24-byte header
 * into the File and reports success, and a following write that lands right behind it goes out
 * together with it. Calls that depend on the file's contents go through Release first, which
 * writes a header still held on its own.
 */
#include "platform/stores/internal/FrameWriteVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

#include "platform/stores/internal/Database.h"

namespace {

constexpr int kFrameHeader = 24;            // a log frame's header, written just before its page
constexpr int kLargestPage = 65536;         // SQLite's largest page size
// 24 + 65536 = 65560 bytes, so a header and the largest page fit without allocating during a
// write.
constexpr int kHeld = kFrameHeader + kLargestPage;

// Our file: SQLite's handle first (its methods are ours), the real file right after.
struct File {
  // Must stay the first member: SQLite passes a pointer to it, and Of casts that back to the whole
  // File.
  sqlite3_file base;
  sqlite3_file* real;  // points just past this struct
  bool log;            // the write-ahead log: its frame headers are held back
  int heldBytes;       // a header waiting for its page (0: none)
  // Where in the file the held header belongs.
  sqlite3_int64 heldAt;
  unsigned char held[kHeld];  // the header, then its page when they go out together
};

sqlite3_vfs* Real(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Writes a held header on its own: something other than its page comes next.
int Release(File* f) {
  if (!f->heldBytes) return SQLITE_OK;
  int n = f->heldBytes;
  // Cleared before the write, so the header is offered to the real file once even if that fails;
  // the error goes to the call that caused the release.
  f->heldBytes = 0;
  return f->real->pMethods->xWrite(f->real, f->held, n, f->heldAt);
}

int Close(sqlite3_file* file) {
  File* f = Of(file);
  int rc = Release(f);
  // The real file is closed even when the held header could not be written, so its handle does not
  // leak. The earlier of two errors is the one returned.
  int closed = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  return rc != SQLITE_OK ? rc : closed;
}

int Read(sqlite3_file* file, void* buf, int amt, sqlite3_int64 at) {
  File* f = Of(file);
  if (int rc = Release(f); rc != SQLITE_OK) return rc;
  return f->real->pMethods->xRead(f->real, buf, amt, at);
}

// For example, a header for offset 32 is held. A 4096-byte page then arrives at 56, which is 32 +
// 24, and one write of 4120 bytes goes out at 32. A write at another offset sends the header out
// by itself first, which keeps SQLite's order.
int Write(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 at) {
  File* f = Of(file);
  if (f->heldBytes && at == f->heldAt + f->heldBytes && f->heldBytes + amt <= kHeld) {
    // The page of the held header: both in one call.
    std::memcpy(f->held + f->heldBytes, buf, size_t(amt));
    int n = f->heldBytes + amt;
    f->heldBytes = 0;
    return f->real->pMethods->xWrite(f->real, f->held, n, f->heldAt);
  }
  if (int rc = Release(f); rc != SQLITE_OK) return rc;
  // Recognised by its size alone; another 24-byte write to the log would be held too and still go
  // out in order. Success is reported before the bytes reach the real file, so an error in writing
  // them comes back from the later call that sends them.
  if (f->log && amt == kFrameHeader) {
    std::memcpy(f->held, buf, kFrameHeader);
    f->heldBytes = kFrameHeader;
    f->heldAt = at;
    return SQLITE_OK;
  }
  return f->real->pMethods->xWrite(f->real, buf, amt, at);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  File* f = Of(file);
  // Released after the cut instead, the header could make the file longer again.
  if (int rc = Release(f); rc != SQLITE_OK) return rc;
  return f->real->pMethods->xTruncate(f->real, size);
}

int Sync(sqlite3_file* file, int flags) {
  File* f = Of(file);
  // The sync has to cover the header as well, since SQLite believes it written.
  if (int rc = Release(f); rc != SQLITE_OK) return rc;
  return f->real->pMethods->xSync(f->real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  File* f = Of(file);
  // Without this the size could come out 24 bytes short.
  if (int rc = Release(f); rc != SQLITE_OK) return rc;
  return f->real->pMethods->xFileSize(f->real, size);
}

// Locks do not depend on the file's contents, so a held header can stay held.
int Lock(sqlite3_file* file, int level) { return Of(file)->real->pMethods->xLock(Of(file)->real, level); }
int Unlock(sqlite3_file* file, int level) { return Of(file)->real->pMethods->xUnlock(Of(file)->real, level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Of(file)->real->pMethods->xCheckReservedLock(Of(file)->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
  File* f = Of(file);
  if (int rc = Release(f); rc != SQLITE_OK) return rc;  // a size hint or the like: the file as written
  return f->real->pMethods->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file* file) { return Of(file)->real->pMethods->xSectorSize(Of(file)->real); }
int DeviceCharacteristics(sqlite3_file* file) {
  return Of(file)->real->pMethods->xDeviceCharacteristics(Of(file)->real);
}

// The log index and memory-mapped reads belong to the database file: passed on.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return Of(file)->real->pMethods->xShmMap(Of(file)->real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Of(file)->real->pMethods->xShmLock(Of(file)->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Of(file)->real->pMethods->xShmBarrier(Of(file)->real); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Of(file)->real->pMethods->xShmUnmap(Of(file)->real, deleteFlag); }
// A mapped view shows the file's bytes, so a held header must be written first, as in Read.
int Fetch(sqlite3_file* file, sqlite3_int64 at, int amt, void** out) {
  File* f = Of(file);
  if (int rc = Release(f); rc != SQLITE_OK) return rc;
  return f->real->pMethods->xFetch(f->real, at, amt, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 at, void* p) { return Of(file)->real->pMethods->xUnfetch(Of(file)->real, at, p); }

// One table per version of the real file's methods, so SQLite asks ours exactly for what
// the real file offers.
sqlite3_io_methods MethodsOf(int version) {
  sqlite3_io_methods m{};
  m.iVersion = version;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  // Version 2 of the interface added shared memory and version 3 mapped pages. Entries beyond the
  // given version stay null, and SQLite checks iVersion before it uses them.
  if (version >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (version >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}
// Indexed by version minus one. The tables are static because each open file keeps a pointer to
// one.
const sqlite3_io_methods kMethods[] = {MethodsOf(1), MethodsOf(2), MethodsOf(3)};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File* f = Of(file);
  f->base.pMethods = nullptr;  // until the real file is open: SQLite then closes nothing
  // SQLite allocates szOsFile bytes per file, which Register sets to our struct plus the real
  // file's size, so this space belongs to us.
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->log = (flags & SQLITE_OPEN_WAL) != 0;
  f->heldBytes = 0;
  f->heldAt = 0;
  int rc = Real(vfs)->xOpen(Real(vfs), name, f->real, flags, outFlags);
  // A failed open can still leave methods set, and SQLite then calls xClose. In that case our
  // table is installed below and the error is returned with it, so that Close reaches the real
  // file.
  if (!f->real->pMethods) return rc;  // nothing to close
  int version = f->real->pMethods->iVersion;
  // Versions 0 and 1 take the first table, and anything above 3 is offered as 3.
  f->base.pMethods = &kMethods[version <= 1 ? 0 : version == 2 ? 1 : 2];
  return rc;
}

// From here on, calls are forwarded with the real layer in place of ours, because its functions
// expect their own table and pAppData.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return Real(vfs)->xDelete(Real(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) { return Real(vfs)->xAccess(Real(vfs), name, flags, out); }
int FullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) { return Real(vfs)->xFullPathname(Real(vfs), name, n, out); }
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Real(vfs)->xDlOpen(Real(vfs), name); }
void DlError(sqlite3_vfs* vfs, int n, char* out) { Real(vfs)->xDlError(Real(vfs), n, out); }
void (*DlSym(sqlite3_vfs* vfs, void* lib, const char* symbol))(void) { return Real(vfs)->xDlSym(Real(vfs), lib, symbol); }
void DlClose(sqlite3_vfs* vfs, void* lib) { Real(vfs)->xDlClose(Real(vfs), lib); }
int Randomness(sqlite3_vfs* vfs, int n, char* out) { return Real(vfs)->xRandomness(Real(vfs), n, out); }
int Sleep(sqlite3_vfs* vfs, int micros) { return Real(vfs)->xSleep(Real(vfs), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Real(vfs)->xCurrentTime(Real(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int n, char* out) { return Real(vfs)->xGetLastError(Real(vfs), n, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return Real(vfs)->xCurrentTimeInt64(Real(vfs), out); }

// SQLite keeps a pointer to this table, not a copy, so it has to last as long as the process.
sqlite3_vfs gVfs{};
bool gRegistered = false;
}  // namespace

// Threads that arrive together wait for one setup and then see the same answer. A failure is
// remembered too: later calls return false without trying again.
bool FrameWriteVfs::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* real = sqlite3_vfs_find(Database::kLockedVfs);
    // The version is tested first because xCurrentTimeInt64 exists only from version 2 on. Our
    // table offers that call, so there must be one to forward to.
    if (!real || real->iVersion < 2 || !real->xCurrentTimeInt64) return;
    // Stays at 2 even over a newer layer, since the system call hooks of version 3 are not
    // forwarded.
    gVfs.iVersion = 2;
    // Room for both structs in one block; Open places the real file right behind ours.
    gVfs.szOsFile = int(sizeof(File)) + real->szOsFile;
    gVfs.mxPathname = real->mxPathname;
    gVfs.zName = kName;
    gVfs.pAppData = real;
    gVfs.xOpen = Open;
    gVfs.xDelete = Delete;
    gVfs.xAccess = Access;
    gVfs.xFullPathname = FullPathname;
    gVfs.xDlOpen = DlOpen;
    gVfs.xDlError = DlError;
    gVfs.xDlSym = DlSym;
    gVfs.xDlClose = DlClose;
    gVfs.xRandomness = Randomness;
    gVfs.xSleep = Sleep;
    gVfs.xCurrentTime = CurrentTime;
    gVfs.xGetLastError = GetLastError;
    gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
    gRegistered = sqlite3_vfs_register(&gVfs, 0) == SQLITE_OK;
  });
  return gRegistered;
}
