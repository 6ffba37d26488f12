// Design events appended as JSON lines beside the save, one object a line:
//   {"time":61.5,"event":"PlaytimeReached:60"}     (time: scaled game seconds)
// Lines are buffered during the frame and written at Flush() (end of frame). An empty
// path keeps the events in memory only (tests, in-memory saves).
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Log;
class Time;

class Analytics {
 public:
  struct Event {
    double time = 0;
    std::string text;
  };

  // `time` and `log` are the owning context's; without them events carry time 0 and
  // file problems go to stderr.
  explicit Analytics(const std::string& path, const Time* time = nullptr, Log* log = nullptr);
  ~Analytics();  // flushes
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  void Start();  // a repeated start is ignored
  bool started() const { return _started; }
  void DesignEvent(std::string_view text);
  void DesignEvent(std::string_view prefix, int64_t number);  // e.g. "LevelReached:" and 3
  void Flush();  // end of frame: writes the buffered lines, nothing when there are none

  std::span<const Event> sent() const { return {_sent.data(), _sentCount}; }  // every event since creation
  const std::string& path() const { return _path; }

 private:
  Event& NextEvent();
  void Send(Event& e);
  void Report(const std::string& text);
  std::string _path;
  const Time* _time;
  Log* _log;
  bool _started = false;
  bool _fileFailed = false;
  FILE* _file = nullptr;
  std::string _buffer;
  // Events are written into kept slots whose texts have room already, so sending one
  // allocates nothing until the slots run out (then a new batch of them is made).
  std::vector<Event> _sent;
  size_t _sentCount = 0;
};
