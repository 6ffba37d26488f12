// The profile database holding the preferences store and the save store.
#pragma once
#include <string>

class Log;

class Stores {
 public:
  Stores(const std::string& path, Log& log);
  ~Stores();
  void Commit();  // end of frame, pause and quit: one transaction for the frame's changes
};
