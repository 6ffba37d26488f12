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

// Room kept for events: slots, and the text length each slot holds without growing.
constexpr size_t kEventSlots = 256;
constexpr size_t kEventText = 48;

void AddSlots(std::vector<Analytics::Event>& slots, size_t n) {
  slots.reserve(slots.size() + n);
  for (size_t i = 0; i < n; ++i) slots.emplace_back().text.reserve(kEventText);
}

void AppendJsonString(std::string& out, std::string_view s) {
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
  AddSlots(_sent, kEventSlots);
}

Analytics::~Analytics() {
  Flush();
  if (_file) std::fclose(_file);
}

void Analytics::Start() { _started = true; }

Analytics::Event& Analytics::NextEvent() {
  if (_sentCount == _sent.size()) AddSlots(_sent, _sent.size());
  Event& e = _sent[_sentCount];
  e.time = _time ? _time->time : 0.0;
  e.text.clear();
  return e;
}

void Analytics::DesignEvent(std::string_view text) {
  Event& e = NextEvent();
  e.text.append(text);
  Send(e);
}

void Analytics::DesignEvent(std::string_view prefix, int64_t number) {
  Event& e = NextEvent();
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, number);
  e.text.append(prefix);
  e.text.append(digits, size_t(r.ptr - digits));
  Send(e);
}

void Analytics::Send(Event& e) {
  ++_sentCount;
  if (_path.empty()) return;
  // Written straight into the kept buffer ("time" first, as people expect to read it), so
  // the line itself allocates nothing once the buffer has grown to a frame's events.
  _buffer += "{\"time\":";
  AppendShortestNumber(_buffer, e.time);
  _buffer += ",\"event\":";
  AppendJsonString(_buffer, e.text);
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
