#include <cstdio>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/Scene.h"
#include "sim/ContentCommands.h"

int RunCheck(const std::string& dir) {
  ContextOptions options;
  options.logToStderr = true;
  Context ctx(options);
  ContentReport report;
  bool ok = ContentLoader::Check(dir, ctx.scene(), report);
  for (const ContentReport::Problem& p : report.problems()) std::printf("%s\n", p.Text().c_str());
  if (ok) {
    std::printf("content OK: %zu objects, %zu templates\n", report.objects, report.templates);
    return 0;
  }
  std::printf("content has %zu error%s and %zu warning%s\n", report.errorCount(), report.errorCount() == 1 ? "" : "s",
              report.warningCount(), report.warningCount() == 1 ? "" : "s");
  return 1;
}
