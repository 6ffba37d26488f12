// Fuzz target: settings.json as the game and `nightclub check` read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/content/ContentReport.h"
#include "sim/SettingsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ContentReport report;
  GameSettings settings;
  SettingsReader::Read(std::string(reinterpret_cast<const char*>(data), size), "settings.json", report, settings);
  return 0;
}
