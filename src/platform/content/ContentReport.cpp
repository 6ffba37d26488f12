/*
 * Stores load problems in the order reported, and counts errors as they arrive so that ok() needs
 * no scan.
 */
#include "platform/content/ContentReport.h"

std::string ContentReport::Problem::Text() const {
  std::string s = file;
  if (!path.empty()) s += ": " + path;
  s += ": ";
  if (severity == Severity::Warning) s += "warning: ";
  return s + message;
}

void ContentReport::Error(const std::string& file, const std::string& path, const std::string& message) {
  _problems.push_back({Severity::Error, file, path, message});
  // Keeps warningCount() right, which subtracts this from the list size: 5 problems with 2 errors
  // leave 3 warnings.
  ++_errors;
}

void ContentReport::Warning(const std::string& file, const std::string& path, const std::string& message) {
  _problems.push_back({Severity::Warning, file, path, message});
}

void ContentReport::Clear() {
  _problems.clear();
  _errors = 0;
  objects = templates = assets = 0;
}

bool ContentReport::Contains(const std::string& fragment) const {
  // Searches the joined text, so a fragment may span path and message.
  for (const Problem& p : _problems)
    if (p.Text().find(fragment) != std::string::npos) return true;
  return false;
}
