#include "platform/stores/internal/Checkpointer.h"

#include <sqlite3.h>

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
    if (!db && sqlite3_open_v2(_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db);  // the game's own connection reports problems with the file
      db = nullptr;
      continue;
    }
    // Passive: takes no lock the game's writer needs; a busy log is retried next time.
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) {
      std::lock_guard<std::mutex> lock(_mutex);
      ++_completed;
    }
  }
  // Closing the last connection would checkpoint and delete the log; ours is not the last
  // (the game's stays open until after this), so this only closes.
  sqlite3_close(db);
}
