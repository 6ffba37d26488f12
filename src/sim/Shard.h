// One machine's part of a batch of runs. The batch is a fixed list of (variant, seed)
// pairs; shard K of N takes every N-th pair starting at the K-th, so N machines run
// disjoint parts that together are the whole list, and variants spread evenly over them.
#pragma once
#include <cstddef>
#include <string>

struct Shard {
  int index = 0;  // 0-based
  int count = 1;

  // "K/N" (1 <= K <= N), "auto" (a Slurm array task: SLURM_ARRAY_TASK_ID, _MIN and
  // _COUNT), or empty (the whole batch). False with `error` set otherwise.
  static bool Parse(const std::string& text, Shard& out, std::string& error);
  bool Holds(size_t item) const { return int(item % size_t(count)) == index; }
  bool whole() const { return count == 1; }
};
