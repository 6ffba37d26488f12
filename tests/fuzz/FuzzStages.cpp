// Fuzz target: the stage table ("StagesInfo") as the level creator reads it at start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "levels/RuntimeLevelCreator.h"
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
  StageDictionary table;
  std::string error;
  RuntimeLevelCreator::ParseStageTable(std::string(reinterpret_cast<const char*>(data), size), table, error);
  return 0;
}
