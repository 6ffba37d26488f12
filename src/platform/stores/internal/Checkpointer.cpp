#include "platform/stores/internal/Checkpointer.h"

#include <sqlite3.h>

#include "platform/stores/internal/Database.h"

Checkpointer::Checkpointer(const std::string& path) : _path(path), _thread([this] { Run(); }) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _wake.notify_one();
  _thread.join();
}

void Checkpointer::Request() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _pending = true;
  }
  _wake.notify_one();
}

unsigned Checkpointer::completed() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _completed;
}

// The game's connection already holds the file for this process, so this one shares the
// log's index in memory with it. A connection checkpoints only a log it has opened, and it opens the log on its first read:
// before that a checkpoint is a no-op that still answers SQLITE_OK, and the log would grow
// for as long as the game runs. One read of the schema opens it.
bool Checkpointer::Open(sqlite3*& db) {
  if (sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, Database::WriterVfs()) == SQLITE_OK &&
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
    return true;
  sqlite3_close(db);  // the game's own connection reports problems with the file
  db = nullptr;
  return false;
}

void Checkpointer::Run() {
  sqlite3* db = nullptr;
  // Opened lazily on the first request: most short runs never need one.
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _wake.wait(lock, [&] { return _pending || _stop; });
      if (_stop) break;
      _pending = false;
    }
    if (!db && !Open(db)) continue;
    // Passive: takes no lock the game's writer needs; a busy log is retried next time.
    // Only a checkpoint that copied frames counts: one that found nothing to fold did no work.
    int logFrames = -1, folded = -1;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &folded) == SQLITE_OK && folded > 0) {
      std::lock_guard<std::mutex> lock(_mutex);
      ++_completed;
    }
  }
  // Closing the last connection would checkpoint and delete the log; ours is not the last
  // (the game's stays open until after this), so this only closes.
  sqlite3_close(db);
}
