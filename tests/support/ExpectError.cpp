/*
 * Hears the log's error lines and offers each to the live ExpectError scopes, linked through
 * _outer; a line that no scope claims fails the test unless an AllowErrors is alive.
 */
#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"

struct ErrorGuard {
  static inline ExpectError* innermost = nullptr;
  static inline int allowDepth = 0;

  static void Heard(const std::string& text) {
    // The innermost match alone counts the line, so nested scopes with one fragment need an error
    // each.
    for (ExpectError* e = innermost; e; e = e->_outer)
      if (text.find(e->_fragment) != std::string::npos) {
        ++e->_seen;
        return;
      }
    if (allowDepth > 0) return;
    ADD_FAILURE() << "unexpected error line: " << text;
  }
};

ExpectError::ExpectError(std::string fragment) : _fragment(std::move(fragment)), _outer(ErrorGuard::innermost) {
  ErrorGuard::innermost = this;
}

ExpectError::~ExpectError() {
  ErrorGuard::innermost = _outer;
  EXPECT_GT(_seen, 0) << "the expected error line \"" << _fragment << "\" never came";
}

AllowErrors::AllowErrors() { ++ErrorGuard::allowDepth; }
AllowErrors::~AllowErrors() { --ErrorGuard::allowDepth; }

namespace {
// Constructed during static initialisation, before main runs tests.
struct InstallGuard {
  InstallGuard() { Log::SetErrorObserver(&ErrorGuard::Heard); }
} gInstall;
}  // namespace
