#include "platform/services/Analytics.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Time.h"

Analytics::Analytics(const std::string& path, const Time* time, Log* log) : _path(path), _time(time), _log(log) {}

Analytics::~Analytics() {
  Flush();
  if (_file) std::fclose(_file);
}

void Analytics::Start() { _started = true; }

void Analytics::DesignEvent(const std::string& text) {
  double t = _time ? _time->time : 0.0;
  _sent.push_back({t, text});
  if (_path.empty()) return;
  nlohmann::ordered_json line;  // ordered: "time" first, as people expect to read it
  line["time"] = t;
  line["event"] = text;
  _buffer += line.dump();
  _buffer += '\n';
}

void Analytics::Flush() {
  if (_buffer.empty() || _fileFailed) return;
  if (!_file) {
    _file = std::fopen(_path.c_str(), "a");
    if (!_file) {
      _fileFailed = true;  // said once; the events stay in sent()
      Report("cannot open the analytics file " + _path + "; design events are kept in memory only");
      _buffer.clear();
      return;
    }
  }
  if (std::fwrite(_buffer.data(), 1, _buffer.size(), _file) != _buffer.size() || std::fflush(_file) != 0)
    Report("could not write to the analytics file " + _path);
  _buffer.clear();
}

void Analytics::Report(const std::string& text) {
  if (_log) _log->Error(text);
  else std::fprintf(stderr, "error: %s\n", text.c_str());
}
