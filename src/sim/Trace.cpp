/*
 * Formats each event as a line of JSON in a buffered file, and remembers any write failure until
 * Close reports it.
 */
#include "sim/Trace.h"

#include <nlohmann/json.hpp>

Trace::Trace(const std::string& path) {
  if (path.empty()) return;
  _file = std::fopen(path.c_str(), "w");
  _ok = _file != nullptr;
}

Trace::~Trace() { Close(); }

bool Trace::Close() {
  if (!_file) return _ok;
  // ferror catches a failed write from any earlier event and must be read before fclose, after
  // which the stream is gone.
  bool flushed = std::fflush(_file) == 0 && !std::ferror(_file);
  _ok = std::fclose(_file) == 0 && flushed && _ok;
  _file = nullptr;
  return _ok;
}

void Trace::Event(double t, uint64_t frame, const std::string& name, const std::string& fields) {
  if (!_file) return;
  char time[32];
  // Fixed precision so that equal runs print equal bytes.
  std::snprintf(time, sizeof time, "%.3f", t);
  std::string line = std::string("{\"t\":") + time + ",\"frame\":" + std::to_string(frame) + ",\"event\":" +
                     nlohmann::json(name).dump();
  if (!fields.empty()) line += "," + fields;
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), _file);
}
