// The main of a benchmark that checks a steady frame allocates nothing: a benchmark marks
// a frame that allocated (MarkSteadyFrameAllocated), and the run fails after the report.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench_support {

inline bool& SteadyFrameAllocatedFlag() {
  static bool allocated = false;
  return allocated;
}

inline void MarkSteadyFrameAllocated() { SteadyFrameAllocatedFlag() = true; }

// Runs the benchmarks asked for; 1 when an argument is unknown or a steady frame
// allocated (`failure` is printed then).
inline int SteadyFrameMain(int argc, char** argv, const char* failure) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (SteadyFrameAllocatedFlag()) {
    std::fprintf(stderr, "%s\n", failure);
    return 1;
  }
  return 0;
}

}  // namespace bench_support
