/*
 * Sends each message through Write, which stamps it with the frame number and passes it to
 * whichever outputs are on: stderr, a file opened for appending, the captured list and, for
 * errors, one observer shared by all logs.
 */
#include "platform/base/Log.h"

#include <cinttypes>

Log::Log(bool toStderr, const std::string& filePath) : _toStderr(toStderr) {
  if (!filePath.empty()) {
    _file = std::fopen(filePath.c_str(), "a");
    if (!_file) std::fprintf(stderr, "[log] cannot open log file %s; logging to stderr only\n", filePath.c_str());
  }
}

Log::~Log() {
  if (_file) std::fclose(_file);
}

static Log::ErrorObserver gErrorObserver = nullptr;

void Log::SetErrorObserver(ErrorObserver observer) { gErrorObserver = observer; }

void Log::Write(Level level, const std::string& text) {
  static const char* kNames[] = {"info", "warning", "error"};
  // Lines written before a frame source is set carry frame 0.
  uint64_t frame = _frame ? *_frame : 0;
  if (level == Level::Error) ++_errors;
  if (_toStderr) std::fprintf(stderr, "[%" PRIu64 "] %s: %s\n", frame, kNames[int(level)], text.c_str());
  if (_file) {
    std::fprintf(_file, "[%" PRIu64 "] %s: %s\n", frame, kNames[int(level)], text.c_str());
    // Flushed after each line, so a crash does not lose lines already written.
    std::fflush(_file);
  }
  if (_capturing) _captured.push_back({level, frame, text});
  if (level == Level::Error && gErrorObserver) gErrorObserver(text);
}

// Lines captured earlier are kept, and stderr stays silent until SetStderr turns it on again.
void Log::StartCapture(bool silenceStderr) {
  _capturing = true;
  if (silenceStderr) _toStderr = false;
}

bool Log::Contains(const std::string& fragment) const {
  for (auto& l : _captured)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}
