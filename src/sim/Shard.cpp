/*
 * Turns the --shard text into a zero-based index and a count. Empty text means the whole batch,
 * "auto" takes the numbers from Slurm's environment variables, and other text is split at its
 * first slash. The result is reset first and filled only after the checks pass, so a failure
 * leaves it at the whole batch with the error set.
 */
#include "sim/Shard.h"

#include <cstdlib>

namespace {

// The whole string must be a number: "4x" and "" fail. The upper limit also catches strtol's
// clamped overflow and keeps the later casts to int in range.
bool ParseInt(const char* s, long& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  return *end == '\0' && out >= 0 && out < 1000000;
}

}  // namespace

bool Shard::Parse(const std::string& text, Shard& out, std::string& error) {
  out = Shard{};
  if (text.empty()) return true;
  long k = 0, n = 0;
  if (text == "auto") {
    const char* id = std::getenv("SLURM_ARRAY_TASK_ID");
    const char* count = std::getenv("SLURM_ARRAY_TASK_COUNT");
    const char* min = std::getenv("SLURM_ARRAY_TASK_MIN");
    const char* step = std::getenv("SLURM_ARRAY_TASK_STEP");
    long first = 0, stride = 1;
    if (!ParseInt(id, k) || !ParseInt(count, n) || n < 1) {
      error = "--shard auto needs SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT (run it as a Slurm array task)";
      return false;
    }
    // Both variables are optional: unset, the ids start at 0 with a stride of 1.
    if ((min && !ParseInt(min, first)) || (step && (!ParseInt(step, stride) || stride < 1))) {
      error = "--shard auto: SLURM_ARRAY_TASK_MIN or _STEP is not a number";
      return false;
    }
    // Array ids may start anywhere ("--array=1-4"); a stride would leave holes between them.
    if (stride != 1 || k < first || (k - first) >= n) {
      error = "--shard auto: array task " + std::to_string(k) + " is not one of " + std::to_string(n) +
              " consecutive tasks from " + std::to_string(first) + " (use --array=0-" + std::to_string(n - 1) + ")";
      return false;
    }
    // With --array=1-4, task 3 gives index 3 - 1 = 2 of 4.
    out.index = int(k - first);
    out.count = int(n);
    return true;
  }
  size_t slash = text.find('/');
  if (slash == std::string::npos || !ParseInt(text.substr(0, slash).c_str(), k) || !ParseInt(text.substr(slash + 1).c_str(), n) ||
      n < 1 || k < 1 || k > n) {
    error = "--shard takes K/N with 1 <= K <= N (for example 2/4), or auto";
    return false;
  }
  // "2/4" is stored as index 1, count 4.
  out.index = int(k - 1);
  out.count = int(n);
  return true;
}
