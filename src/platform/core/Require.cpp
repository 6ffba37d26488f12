/*
 * Turns a failed requirement into one error line, remembering reported pairs in the current
 * Context so that repeats return before the message is built.
 */
#include "platform/core/Require.h"

#include <set>
#include <string>
#include <utility>

#include "platform/base/Log.h"
#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/GameObject.h"

namespace {
struct ReportedMissing {
  std::set<std::pair<Handle, std::string>> seen;  // (component, call site)
};
}  // namespace

void ReportMissing(const Component& who, const char* what, const char* consequence, const char* file, int line) {
  Context& ctx = Ctx();
  const std::string where = std::string(file) + ":" + std::to_string(line);
  if (!ctx.Statics<ReportedMissing>().seen.insert({who.handle(), where}).second) return;
  // Cuts at the last "src/", so "/x/src/club/src/a/B.cpp:12" prints as "src/a/B.cpp:12"; a path
  // without it prints whole.
  size_t src = where.rfind("src/");
  ctx.log().Error(who.gameObject().Path() + " (" + who.GetClass().name + "): required " + what + " is missing (" +
                  (src == std::string::npos ? where : where.substr(src)) + "); " + consequence);
}
