// Design events appended as JSON lines beside the save, one object a line:
//   {"time":61.5,"event":"PlaytimeReached:60"}     (time: scaled game seconds)
// Lines are buffered during the frame and written at Flush() (end of frame). An empty
// path keeps the events in memory only (tests, in-memory saves).
#pragma once
#include <cstdio>
#include <string>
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
  void DesignEvent(const std::string& text);
  void Flush();  // end of frame: writes the buffered lines, nothing when there are none

  const std::vector<Event>& sent() const { return _sent; }  // every event since creation
  const std::string& path() const { return _path; }

 private:
  void Report(const std::string& text);
  std::string _path;
  const Time* _time;
  Log* _log;
  bool _started = false;
  bool _fileFailed = false;
  FILE* _file = nullptr;
  std::string _buffer;
  std::vector<Event> _sent;
};
