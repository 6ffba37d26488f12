// The file system layer the profile's writing connections use: the process-wide lock of
// Database::kLockedVfs underneath, and one system call per page a commit appends to the
// write-ahead log instead of two.
//
// SQLite writes each log frame as its 24-byte header and then the page right after it.
// This layer holds the header back (copied, so nothing refers to SQLite's buffer) and
// writes it together with the page that follows in one call. Anything else that reaches
// the log file first (another write, a read, a sync, a size query, a truncation, closing)
// writes the held header before it, so the file always shows what SQLite wrote, in
// order, by the time SQLite could look at it or publish the frame to other connections
// (it publishes frames only after their pages are written). Other files pass through.
#pragma once

struct sqlite3_vfs;

class FrameWriteVfs {
 public:
  static constexpr const char* kName = "nightclub-profile";
  // Registers the layer once per process (not as the default); false when SQLite lacks
  // the layer it builds on, and the caller then opens with that one directly.
  static bool Register();
};
