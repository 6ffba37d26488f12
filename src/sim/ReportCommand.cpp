/*
 * Turns saved batch summaries into pacing reports and joins several of them into one. Both
 * commands load their input through ReadSummary, leave the figures to the summary functions and
 * save through Write. They print errors to stderr and return the process exit code.
 */
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sim/DesignerCommands.h"
#include "sim/Summary.h"

using nlohmann::json;

namespace {

bool ReadSummary(const std::string& path, json& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  out = json::parse(f, nullptr, false);
  // The order matters: only an object may be indexed by key. Indexing a missing "variants" inserts
  // a null, which then fails the array test, so no separate check is needed.
  if (out.is_discarded() || !out.is_object() || !out.contains("batch") || !out["variants"].is_array()) {
    error = path + " is not a batch summary (write one with sim --runs N --report, sweep --report or report merge)";
    return false;
  }
  return true;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return bool(f);
}

}  // namespace

int RunReport(const ReportOptions& o) {
  // A call that asks for no output is a usage error and returns 2; failures to read or write
  // return 1.
  if (o.svg.empty() && o.md.empty()) {
    std::fprintf(stderr, "report: give --svg FILE and/or --md FILE\n");
    return 2;
  }
  json s;
  std::string error;
  if (!ReadSummary(o.summary, s, error)) {
    std::fprintf(stderr, "report: %s\n", error.c_str());
    return 1;
  }
  // Statistics are drawn again from the runs, so a hand-edited or older summary still adds up.
  summary::Compute(s);
  if (!o.svg.empty() && !Write(o.svg, summary::Svg(s))) {
    std::fprintf(stderr, "report: cannot write %s\n", o.svg.c_str());
    return 1;
  }
  if (!o.md.empty() && !Write(o.md, summary::Markdown(s))) {
    std::fprintf(stderr, "report: cannot write %s\n", o.md.c_str());
    return 1;
  }
  std::printf("pacing report of %zu variant%s:%s%s%s%s\n", s["variants"].size(), s["variants"].size() == 1 ? "" : "s",
              o.svg.empty() ? "" : " ", o.svg.c_str(), o.md.empty() ? "" : " ", o.md.c_str());
  return 0;
}

// Loads every part before merging, so one unreadable summary ends the command before the output
// file is touched. The tables are printed only once the merged file has been written.
int RunMerge(const std::vector<std::string>& paths, const std::string& out) {
  std::vector<json> parts;
  std::string error;
  for (const std::string& p : paths) {
    json s;
    if (!ReadSummary(p, s, error)) {
      std::fprintf(stderr, "report merge: %s\n", error.c_str());
      return 1;
    }
    parts.push_back(std::move(s));
  }
  json merged;
  if (!summary::Merge(parts, merged, error)) {
    std::fprintf(stderr, "report merge: %s\n", error.c_str());
    return 1;
  }
  if (!Write(out, merged.dump(1))) {
    std::fprintf(stderr, "report merge: cannot write %s\n", out.c_str());
    return 1;
  }
  summary::PrintTables(merged, stdout);
  std::printf("\nmerged %zu parts into %s\n", parts.size(), out.c_str());
  return 0;
}
