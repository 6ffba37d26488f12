// Design events appended as JSON lines beside the save.
#pragma once
#include <string>

class Analytics {
 public:
  explicit Analytics(const std::string& path);
  void Flush();  // end of frame
};
