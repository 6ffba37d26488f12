// Report-and-return for references and settings a component cannot work without.
//
//   NC_REQUIRE(agent, "the customer stands still");
//
// logs one error line naming the object path, the component, the missing thing, the
// source location and what happens now (once per call site and object, so a per-frame
// hook does not flood the log), then returns from the calling member function.
#pragma once

class Component;

void ReportMissing(const Component& who, const char* what, const char* consequence, const char* file, int line);

#define NC_REQUIRE(expr, consequence)                                   \
  do {                                                                  \
    if (!(expr)) {                                                      \
      ReportMissing(*this, #expr, consequence, __FILE__, __LINE__);     \
      return;                                                           \
    }                                                                   \
  } while (0)

#define NC_REQUIRE_OR(expr, consequence, result)                        \
  do {                                                                  \
    if (!(expr)) {                                                      \
      ReportMissing(*this, #expr, consequence, __FILE__, __LINE__);     \
      return result;                                                    \
    }                                                                   \
  } while (0)
