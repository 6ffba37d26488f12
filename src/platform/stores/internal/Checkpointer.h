// Folds the write-ahead log back into the profile file on a thread of its own, so the
// frame's commit never waits on the disk's flush (a checkpoint syncs the file; a commit
// with synchronous=NORMAL only appends to the log, which is what keeps a killed game's
// last committed frame).
//
// The worker holds its own connection and runs passive checkpoints only: they never block
// the game's writes, and copy whatever the log holds that no reader still needs. The game
// asks for one after a commit that leaves the log long (Request), and runs a full one
// itself at pause and quit (Stores::Checkpoint).
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class Checkpointer {
 public:
  explicit Checkpointer(const std::string& path);
  ~Checkpointer();  // finishes a checkpoint in progress, then stops
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  void Request();  // wakes the worker; cheap, never blocks on the disk
  // Checkpoints the worker finished that folded frames into the file (for tests).
  unsigned completed() const;

 private:
  void Run();
  bool Open(sqlite3*& db);
  std::string _path;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  bool _pending = false;
  bool _stop = false;
  unsigned _completed = 0;
  std::thread _thread;
};
