// `nightclub report`: the pacing report of a batch summary, and merging shard parts.
#pragma once
#include <string>
#include <vector>

struct ReportOptions {
  std::string summary;  // a summary written by sim --runs --report, sweep --report or merge
  std::string svg;
  std::string md;
};
int RunReport(const ReportOptions& options);
// Shard parts (sim --runs/sweep --shard K/N --report PART) into the one-machine summary.
int RunMerge(const std::vector<std::string>& parts, const std::string& out);
