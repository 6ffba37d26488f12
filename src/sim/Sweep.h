// Batches of runs: every variant (a content folder plus --set overrides) with every seed,
// forked over the machine's cores, summarised (sim/Summary.h) and ranked. `sim --runs` is
// the one-variant case, `sweep --vary` a grid of variants, `sweep --compare` two folders.
#pragma once
#include <string>
#include <vector>

#include "sim/SimOptions.h"

struct Variant {
  std::string name;
  std::string content;
  std::vector<std::string> overrides;  // after the batch's own --set
};

struct Batch {
  SimOptions base;  // minutes, first seed, bot, content, --set, --report, --jobs, --shard
  std::vector<Variant> variants;
  std::string goal = "all-pads-minutes";
  bool runLines = true;  // one line per finished run (sim --runs); sweeps show a counter
};

int RunBatch(const Batch& batch);

// `nightclub sweep`: --vary lists become the grid of variants.
struct SweepOptions {
  SimOptions sim;
  std::vector<std::string> vary;     // TARGET=V1,V2,...
  std::vector<std::string> compare;  // two content folders
  std::string goal = "all-pads-minutes";
};
int RunSweep(const SweepOptions& options);

// "V1,V2,[1,2]" -> {"V1", "V2", "[1,2]"}: commas inside brackets, braces or quotes stay.
std::vector<std::string> SplitValues(const std::string& list);
