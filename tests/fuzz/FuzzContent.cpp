// Fuzz target: the content loader on one file and on a small folder.
// The input is up to four files separated by a line "#----": scene.json,
// templates/Fuzz.json, assets/Fuzz.json and settings.json, checked as `nightclub check`
// checks a folder (held in memory: writing files would cost more than the load).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"

namespace {
std::unique_ptr<Context> gCtx;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ContextOptions o;
  o.logToStderr = false;
  gCtx = std::make_unique<Context>(o);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  const char* names[4] = {"scene.json", "templates/Fuzz.json", "assets/Fuzz.json", "settings.json"};
  std::map<std::string, std::string> files;
  size_t start = 0;
  for (int n = 0; n < 4; ++n) {
    size_t cut = in.find("\n#----\n", start);
    files[names[n]] = in.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    if (cut == std::string::npos) break;
    start = cut + 7;
  }
  ContentReport report;
  ContentLoader::CheckFiles(files, gCtx->scene(), report);
  return 0;
}
