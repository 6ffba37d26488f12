// Information and error lines, each with the frame number; to stderr, a log file beside
// the save, and any capturing sinks (tests).
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class Log {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    uint64_t frame;
    std::string text;
  };

  Log(bool toStderr, const std::string& filePath);
  ~Log();

  void Info(const std::string& text) { Write(Level::Info, text); }
  void Warning(const std::string& text) { Write(Level::Warning, text); }
  void Error(const std::string& text) { Write(Level::Error, text); }
  void Write(Level level, const std::string& text);

  void SetFrameSource(const uint64_t* frame) { _frame = frame; }
  void SetStderr(bool on) { _toStderr = on; }
  // Keeps every line from now on (tests read them back, and silence stderr if they like).
  void StartCapture(bool silenceStderr = true);
  const std::vector<Line>& captured() const { return _captured; }
  bool Contains(const std::string& fragment) const;
  size_t errorCount() const { return _errors; }

  // One process-wide listener that hears every error line of every log (the test
  // harness installs one that fails a test on any error it did not expect).
  using ErrorObserver = void (*)(const std::string& text);
  static void SetErrorObserver(ErrorObserver observer);

 private:
  bool _toStderr;
  bool _capturing = false;
  FILE* _file = nullptr;
  const uint64_t* _frame = nullptr;
  std::vector<Line> _captured;
  size_t _errors = 0;
};
