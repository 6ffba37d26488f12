// Every test binary fails a test on any error log line it did not announce. A test that
// provokes an error says so with a scope, which also fails when the error never comes:
//
//   { ExpectError e("navigation mesh was not rebuilt"); ... }
#pragma once
#include <string>

class ExpectError {
 public:
  explicit ExpectError(std::string fragment);
  ~ExpectError();
  ExpectError(const ExpectError&) = delete;
  ExpectError& operator=(const ExpectError&) = delete;
  int seen() const { return _seen; }

 private:
  friend struct ErrorGuard;
  std::string _fragment;
  int _seen = 0;
  ExpectError* _outer;
};

// For tests whose whole purpose is to provoke many kinds of error lines (loaders fed
// broken files), checked by what they assert on the captured log instead.
class AllowErrors {
 public:
  AllowErrors();
  ~AllowErrors();
  AllowErrors(const AllowErrors&) = delete;
  AllowErrors& operator=(const AllowErrors&) = delete;
};
