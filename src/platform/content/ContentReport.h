// Every problem a content load found, not only the first: each names its file and the
// JSON path inside it, so a designer can go straight to the line to fix.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class ContentReport {
 public:
  enum class Severity { Error, Warning };
  struct Problem {
    Severity severity = Severity::Error;
    std::string file;  // as the loader was given it: "content/scene.json"
    std::string path;  // JSON pointer inside the file, "/objects/12/name"; empty: the whole file
    std::string message;
    // "content/scene.json: /objects/12/name: message", warnings with "warning: " before the message.
    std::string Text() const;
  };

  void Error(const std::string& file, const std::string& path, const std::string& message);
  void Warning(const std::string& file, const std::string& path, const std::string& message);
  void Clear();

  const std::vector<Problem>& problems() const { return _problems; }
  size_t errorCount() const { return _errors; }
  size_t warningCount() const { return _problems.size() - _errors; }
  bool ok() const { return _errors == 0; }
  // True when some problem's text contains `fragment` (tests and tools).
  bool Contains(const std::string& fragment) const;

  // What the load built (scene objects counted through the whole hierarchy).
  size_t objects = 0;
  size_t templates = 0;
  size_t assets = 0;

 private:
  std::vector<Problem> _problems;
  size_t _errors = 0;
};
