#include "platform/services/Analytics.h"

#include <charconv>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/Time.h"

namespace {
// Shortest text that reads back as the same double, with ".0" on whole numbers (as the
// JSON library writes them); a non-finite time, which JSON cannot hold, is null.
void AppendShortestNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, v);
  std::string_view text(b, size_t(r.ptr - b));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void AppendJsonString(std::string& out, const std::string& s) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;  // UTF-8 passes through as it is
        }
    }
  }
  out += '"';
}
}  // namespace

Analytics::Analytics(const std::string& path, const Time* time, Log* log) : _path(path), _time(time), _log(log) {
  _buffer.reserve(1024);
  _sent.reserve(256);
}

Analytics::~Analytics() {
  Flush();
  if (_file) std::fclose(_file);
}

void Analytics::Start() { _started = true; }

void Analytics::DesignEvent(const std::string& text) {
  double t = _time ? _time->time : 0.0;
  _sent.push_back({t, text});
  if (_path.empty()) return;
  // Written straight into the kept buffer ("time" first, as people expect to read it), so
  // the line itself allocates nothing once the buffer has grown to a frame's events.
  _buffer += "{\"time\":";
  AppendShortestNumber(_buffer, t);
  _buffer += ",\"event\":";
  AppendJsonString(_buffer, text);
  _buffer += "}\n";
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
