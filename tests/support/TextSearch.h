// Searching test output with a POSIX extended regular expression: the C library's matcher,
// which costs a test source nothing to compile, unlike <regex>.
#pragma once
#include <string>

class TextSearch {
 public:
  // The first part of `text` that `pattern` matches; empty when none does (or the pattern is
  // invalid, which also fails the running test).
  static std::string First(const std::string& text, const std::string& pattern);
};
