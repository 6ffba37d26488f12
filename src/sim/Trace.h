// The run's trace: one JSON line per event, {"t":<game seconds>,"frame":<n>,"event":"...",...}.
// Deterministic by construction: game time and frame numbers only, never wall time.
#pragma once
#include <cstdio>
#include <string>

class Trace {
 public:
  explicit Trace(const std::string& path);  // empty: record nothing
  ~Trace();
  bool ok() const { return _ok; }
  bool recording() const { return _file != nullptr; }
  // Writes out what is buffered and closes the file; false when any of it was not written.
  bool Close();
  // `fields` is extra JSON members without braces, e.g. "\"index\":3" (may be empty).
  void Event(double gameSeconds, uint64_t frame, const std::string& name, const std::string& fields = "");

 private:
  FILE* _file = nullptr;
  bool _ok = true;
};
