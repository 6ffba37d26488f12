// The pacing report of a batch summary: an SVG with the unlock timeline (one box per
// unlock and variant: p10 to p90, a tick at the median) over the earnings per game minute
// (median line in a p10-p90 band), variants side by side in one colour each; and the same
// numbers as Markdown tables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "sim/Summary.h"

using nlohmann::json;

namespace summary {

namespace {

// The palette's length is also the number of variants Svg draws.
const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#17becf"};
// Wraps around, so index 8 gets the first colour again.
const char* Colour(size_t i) { return kColours[i % (sizeof kColours / sizeof *kColours)]; }

std::string N(double v, int decimals = 1) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// 1, 2 or 5 times a power of ten, at least v: axis ends that read well in fifths.
double NiceCeiling(double v) {
  // The lower bound keeps the logarithm defined for zero and negative input. For 37 the power is
  // 10, 20 is too small and 50 is returned.
  double p = std::pow(10.0, std::floor(std::log10(std::max(v, 1e-9))));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= v) return m * p;
  return 10 * p;
}

// A statistic that is null or not a number prints as a dash.
std::string Cell(const json& v, int decimals) { return v.is_number() ? N(v.get<double>(), decimals) : "-"; }

// Cuts before escaping, so an entity is never split; the limit counts source characters, not the
// escaped length.
std::string Escape(const std::string& s, size_t limit = 200) {
  std::string o;
  for (char c : s.substr(0, limit)) {
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else o += c;
  }
  return s.size() > limit ? o + "..." : o;
}

// A bare bar in a name would end the cell early and shift the rest of the row.
std::string Pipe(const std::string& s) {  // a Markdown table cell
  std::string o;
  for (char c : s) o += c == '|' ? std::string("\\|") : std::string(1, c);
  return o;
}

// Variants in ranking order, each with its place in the summary.
std::vector<const json*> Ranked(const json& s) {
  // The pointers lead into the summary, which must outlive them. Both "ranking" and "variants"
  // must be there, since operator[] on const json does not add a missing key. A ranked name with
  // no matching variant is left out.
  std::vector<const json*> out;
  for (const json& name : s["ranking"])
    for (const json& v : s["variants"])
      if (v["name"] == name) out.push_back(&v);
  return out;
}

// Every unlock index any variant reached, with its area name.
std::map<int, std::string> Unlocks(const std::vector<const json*>& vs) {
  std::map<int, std::string> rows;
  // The map sorts rows by unlock index; if variants disagree on an area's name, the lowest ranked
  // one wins.
  for (const json* v : vs)
    for (const json& u : (*v)["stats"]["unlocks"]) rows[u["index"].get<int>()] = u["area"].get<std::string>();
  return rows;
}

// Null when the variant has no entry for this unlock; callers draw nothing or print a dash.
const json* UnlockOf(const json& v, int index) {
  for (const json& u : v["stats"]["unlocks"])
    if (u["index"].get<int>() == index) return &u;
  return nullptr;
}

std::string BatchLine(const json& s) {
  const json& b = s["batch"];
  // Each run takes the next seed, so the last is seed + runs - 1: seed 1 with 20 runs reads 1..20.
  uint64_t seed = b.value("seed", uint64_t(1));
  int runs = b.value("runs", 1);
  return N(b.value("minutes", 0.0), 1) + " game minutes a run, seeds " + std::to_string(seed) + ".." +
         std::to_string(seed + uint64_t(runs) - 1) + " (" + std::to_string(runs) + " runs a variant), bot " +
         b.value("bot", std::string("?")) + ", goal " + b.value("goal", std::string("?"));
}

}  // namespace

// Builds the drawing as one string, top to bottom: legend, unlock timeline, earnings chart. All
// heights are worked out first because the opening tag states the total. Later elements paint over
// earlier ones, so the order of the appends matters.
std::string Svg(const json& s) {
  std::vector<const json*> vs = Ranked(s);
  // One colour per variant stays readable up to the palette's size: a bigger sweep draws
  // its best, the Markdown tables hold them all.
  const size_t total = vs.size();
  const size_t kMaxDrawn = sizeof kColours / sizeof *kColours;
  if (vs.size() > kMaxDrawn) vs.resize(kMaxDrawn);
  // Taken after the cut, so an unlock that only undrawn variants reached gets no empty row.
  std::map<int, std::string> rows = Unlocks(vs);
  // The wide left margin holds the area names, which are right aligned against the plot.
  const double W = 1000, L = 190, R = 30;
  // One 22 unit line per variant, plus one for the note about variants left out.
  const double legendH = 22.0 * double(vs.size() + (total > vs.size() ? 1 : 0)) + 10;
  // A row grows with its lanes but not below 20: one variant gives 20, three give 27 + 8 = 35.
  const double laneH = 9, rowH = std::max(20.0, laneH * double(vs.size()) + 8);
  // Room for at least one row keeps the axis below the heading when nothing was unlocked.
  const double top = 50 + legendH, timelineH = std::max(1.0, double(rows.size())) * rowH;
  const double chartTop = top + timelineH + 70, chartH = 260, H = chartTop + chartH + 50;
  // The time axis covers the run's length in seconds and stretches to the latest p90, so no box
  // passes the right edge.
  double tMax = s["batch"].value("minutes", 1.0) * 60;
  for (const json* v : vs)
    for (const json& u : (*v)["stats"]["unlocks"]) tMax = std::max(tMax, u["p90"].is_number() ? u["p90"].get<double>() : 0);
  // Maps game seconds to the plot: 0 lands at 190 and tMax at 970.
  auto X = [&](double seconds) { return L + (W - L - R) * seconds / tMax; };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(W, 0) + "\" height=\"" + N(H, 0) +
                    "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"20\" y=\"24\" font-size=\"15\" font-weight=\"bold\">Pacing: " + Escape(BatchLine(s)) + "</text>\n";
  if (total > vs.size())
    svg += "<text x=\"20\" y=\"" + N(44 + 22.0 * double(vs.size()) + 4) + "\">... the best " + std::to_string(vs.size()) + " of " +
           std::to_string(total) + " variants (the Markdown report lists every one)</text>\n";
  for (size_t i = 0; i < vs.size(); ++i) {
    double y = 44 + 22.0 * double(i);
    svg += "<rect x=\"20\" y=\"" + N(y) + "\" width=\"14\" height=\"14\" fill=\"" + Colour(i) + "\"/>\n";
    svg += "<text x=\"42\" y=\"" + N(y + 12) + "\">V" + std::to_string(i + 1) + " (#" + std::to_string(i + 1) + "): " +
           Escape((*vs[i])["name"].get<std::string>(), 120) + "</text>\n";
  }

  // Unlock timeline: a row per unlock, a lane per variant inside it.
  svg += "<text x=\"20\" y=\"" + N(top - 10) + "\" font-weight=\"bold\">Unlock timeline (box p10 to p90, tick at the median)</text>\n";
  size_t row = 0;
  for (auto& [index, area] : rows) {
    double y0 = top + rowH * double(row++);
    // The row counter has already moved on, so the second, fourth and later even rows are shaded.
    if (row % 2 == 0) svg += "<rect x=\"" + N(L) + "\" y=\"" + N(y0) + "\" width=\"" + N(W - L - R) + "\" height=\"" + N(rowH) + "\" fill=\"#f3f3f3\"/>\n";
    svg += "<text x=\"" + N(L - 8) + "\" y=\"" + N(y0 + rowH / 2 + 4) + "\" text-anchor=\"end\">" + std::to_string(index) + " " +
           Escape(area, 24) + "</text>\n";
    for (size_t i = 0; i < vs.size(); ++i) {
      const json* u = UnlockOf(*vs[i], index);
      // The test covers the median alone: p10 and p90 are read as numbers right after, so they
      // must be present whenever it is.
      if (!u || !(*u)["median"].is_number()) continue;
      double y = y0 + 4 + laneH * double(i), x0 = X((*u)["p10"].get<double>()), x1 = X((*u)["p90"].get<double>());
      // At least 2 wide, or a box whose p10 equals its p90 would vanish.
      svg += "<rect x=\"" + N(x0) + "\" y=\"" + N(y) + "\" width=\"" + N(std::max(2.0, x1 - x0)) + "\" height=\"" + N(laneH - 2) +
             "\" fill=\"" + Colour(i) + "\" fill-opacity=\"0.35\" stroke=\"" + Colour(i) + "\"/>\n";
      double xm = X((*u)["median"].get<double>());
      // The tick reaches one unit past the box at both ends, which keeps it visible on a narrow
      // box.
      svg += "<line x1=\"" + N(xm) + "\" y1=\"" + N(y - 1) + "\" x2=\"" + N(xm) + "\" y2=\"" + N(y + laneH - 1) + "\" stroke=\"" +
             Colour(i) + "\" stroke-width=\"2.5\"/>\n";
    }
  }
  double axisY = top + timelineH;
  svg += "<line x1=\"" + N(L) + "\" y1=\"" + N(axisY) + "\" x2=\"" + N(W - R) + "\" y2=\"" + N(axisY) + "\" stroke=\"black\"/>\n";
  // Eleven lines cut the axis into tenths: with tMax at 1800 seconds the labels run 0.0, 3.0 and
  // so on to 30.0.
  for (int i = 0; i <= 10; ++i) {
    double t = tMax * i / 10;
    svg += "<line x1=\"" + N(X(t)) + "\" y1=\"" + N(top) + "\" x2=\"" + N(X(t)) + "\" y2=\"" + N(axisY) + "\" stroke=\"#ddd\"/>\n";
    svg += "<text x=\"" + N(X(t)) + "\" y=\"" + N(axisY + 16) + "\" text-anchor=\"middle\">" + N(t / 60, 1) + "</text>\n";
  }
  svg += "<text x=\"" + N((L + W - R) / 2) + "\" y=\"" + N(axisY + 32) + "\" text-anchor=\"middle\">game minutes</text>\n";

  // Earnings per game minute: median line in its p10-p90 band.
  double yMax = 1;
  size_t minutes = 1;
  for (const json* v : vs)
    for (const json& m : (*v)["stats"]["earned_by_minute"]) {
      yMax = std::max(yMax, Cell(m["p90"], 3) == "-" ? 0 : m["p90"].get<double>());
      minutes = std::max(minutes, size_t(m["minute"].get<int>()));
    }
  // Five percent of headroom, then a round number: a peak of 190 becomes 199.5 and the axis ends
  // at 200.
  yMax = NiceCeiling(yMax * 1.05);
  auto CX = [&](double minute) { return L + (W - L - R) * minute / double(minutes); };
  // SVG's y grows downwards, so the value is subtracted from the chart's bottom edge.
  auto CY = [&](double v) { return chartTop + chartH - chartH * v / yMax; };
  svg += "<text x=\"20\" y=\"" + N(chartTop - 14) + "\" font-weight=\"bold\">Money earned per game minute (median, band p10 to p90)</text>\n";
  svg += "<line x1=\"" + N(L) + "\" y1=\"" + N(chartTop + chartH) + "\" x2=\"" + N(W - R) + "\" y2=\"" + N(chartTop + chartH) + "\" stroke=\"black\"/>\n";
  svg += "<line x1=\"" + N(L) + "\" y1=\"" + N(chartTop) + "\" x2=\"" + N(L) + "\" y2=\"" + N(chartTop + chartH) + "\" stroke=\"black\"/>\n";
  for (int i = 0; i <= 5; ++i) {
    double v = yMax * i / 5;
    svg += "<text x=\"" + N(L - 6) + "\" y=\"" + N(CY(v) + 4) + "\" text-anchor=\"end\">" + N(v, 0) + "</text>\n";
    svg += "<line x1=\"" + N(L) + "\" y1=\"" + N(CY(v)) + "\" x2=\"" + N(W - R) + "\" y2=\"" + N(CY(v)) + "\" stroke=\"#eee\"/>\n";
  }
  // Whole division: 45 minutes give a label every 4, and anything under 20 gets one every minute.
  size_t step = std::max<size_t>(1, minutes / 10);
  for (size_t m = 0; m <= minutes; m += step)
    svg += "<text x=\"" + N(CX(double(m))) + "\" y=\"" + N(chartTop + chartH + 16) + "\" text-anchor=\"middle\">" + std::to_string(m) + "</text>\n";
  svg += "<text x=\"" + N((L + W - R) / 2) + "\" y=\"" + N(chartTop + chartH + 34) + "\" text-anchor=\"middle\">game minutes</text>\n";
  for (size_t i = 0; i < vs.size(); ++i) {
    std::string band, upper, lower, line;
    std::vector<std::pair<double, double>> lo;
    for (const json& m : (*vs[i])["stats"]["earned_by_minute"]) {
      // A minute without a median is skipped, and the line joins its neighbours directly.
      if (!m["median"].is_number()) continue;
      double x = CX(m["minute"].get<double>() - 0.5);  // a minute's money sits at its middle
      upper += N(x) + "," + N(CY(m["p90"].get<double>())) + " ";
      lo.push_back({x, CY(m["p10"].get<double>())});
      line += N(x) + "," + N(CY(m["median"].get<double>())) + " ";
    }
    // The p10 edge is added from right to left, after p90 from left to right, so the polygon goes
    // round the band without crossing itself.
    for (auto it = lo.rbegin(); it != lo.rend(); ++it) lower += N(it->first) + "," + N(it->second) + " ";
    if (line.empty()) continue;
    svg += "<polygon points=\"" + upper + lower + "\" fill=\"" + Colour(i) + "\" fill-opacity=\"0.15\" stroke=\"none\"/>\n";
    svg += "<polyline points=\"" + line + "\" fill=\"none\" stroke=\"" + Colour(i) + "\" stroke-width=\"2\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// Writes every variant, without Svg's cut. Both number the variants in ranking order, so V1 is the
// same one in the drawing and in the tables.
std::string Markdown(const json& s) {
  std::vector<const json*> vs = Ranked(s);
  std::string md = "# Pacing report\n\n" + BatchLine(s) + ".\n\n## Variants, best first\n\n";
  md += "| | variant | goal median (p10, p90) | reached | earned per minute median (p10, p90) | served median | pads median | invariant failures |\n";
  md += "|---|---|---|---|---|---|---|---|\n";
  for (size_t i = 0; i < vs.size(); ++i) {
    // This table reads its fields directly, so each must exist, and the counts must be numbers;
    // only the Cell values may be null.
    const json& st = (*vs[i])["stats"];
    md += "| V" + std::to_string(i + 1) + " | " + Pipe((*vs[i])["name"].get<std::string>()) + " | " + Cell(st["goal"]["median"], 2) + " (" +
          Cell(st["goal"]["p10"], 2) + ", " + Cell(st["goal"]["p90"], 2) + ") | " + std::to_string(st["goal"]["reached"].get<int>()) + " of " +
          std::to_string(st["runs"].get<int>()) + " | " + Cell(st["earned_per_minute"]["median"], 1) + " (" +
          Cell(st["earned_per_minute"]["p10"], 1) + ", " + Cell(st["earned_per_minute"]["p90"], 1) + ") | " +
          Cell(st["served"]["median"], 0) + " | " + Cell(st["pads_built"]["median"], 0) + " | " +
          std::to_string(st["invariant_failures"].get<int>()) + " |\n";
  }
  auto header = [&](const std::string& first) {
    std::string h = "| " + first, rule = "|---";
    for (size_t i = 0; i < vs.size(); ++i) h += " | V" + std::to_string(i + 1), rule += "|---";
    return h + " |\n" + rule + "|\n";
  };
  md += "\n## Unlock timeline\n\nGame seconds: p10 / median / p90 (runs that got there).\n\n";
  md += header("unlock | area");
  for (auto& [index, area] : Unlocks(vs)) {
    md += "| " + std::to_string(index) + " | " + Pipe(area);
    for (const json* v : vs) {
      const json* u = UnlockOf(*v, index);
      md += u ? " | " + Cell((*u)["p10"], 1) + " / " + Cell((*u)["median"], 1) + " / " + Cell((*u)["p90"], 1) + " (" +
                    std::to_string((*u)["reached"].get<int>()) + ")"
              : " | -";
    }
    md += " |\n";
  }
  md += "\n## Pacing\n\nGaps between unlocks and each gap over the one before, from the median times; the earnings rise is the "
        "money per minute over the 10 minutes before the last pad against that from the third to the fifth pad (median of the runs).\n\n";
  md += header("unlock | area");
  for (auto& [index, area] : Unlocks(vs)) {
    md += "| " + std::to_string(index) + " | " + Pipe(area);
    for (const json* v : vs) {
      const json* u = UnlockOf(*v, index);
      // A missing gap falls back to null, which Cell prints as a dash.
      md += u ? " | gap " + Cell(u->value("gap", json()), 1) + " s, ratio " + Cell(u->value("gap_ratio", json()), 2) : " | -";
    }
    md += " |\n";
  }
  md += "| | gap ratio min, max";
  for (const json* v : vs) {
    // Without this section an empty object stands in, so the lookups below yield null. The value
    // returned is a temporary that the const reference keeps alive for the loop body.
    const json& g = (*v)["stats"].value("gap_ratio", json::object());
    md += " | " + Cell(g.value("min", json()), 2) + " (unlock " + Cell(g.value("min_at", json()), 0) + "), " + Cell(g.value("max", json()), 2) +
          " (unlock " + Cell(g.value("max_at", json()), 0) + ")";
  }
  md += " |\n| | first pad (s), earnings rise";
  for (const json* v : vs) {
    const json& st = (*v)["stats"];
    const json& fp = st.value("first_pad_seconds", json::object());
    const json& er = st.value("earnings_rise", json::object());
    md += " | " + Cell(fp.value("median", json()), 1) + ", " + Cell(er.value("ratio", json::object()).value("median", json()), 2);
  }
  md += " |\n";
  md += "\n## Money earned per game minute\n\np10 / median / p90.\n\n" + header("minute");
  size_t minutes = 0;
  // Counts entries here, where Svg reads the "minute" field. Row m + 1 takes entry m, so the
  // entries must run from minute 1 without gaps.
  for (const json* v : vs) minutes = std::max(minutes, (*v)["stats"]["earned_by_minute"].size());
  for (size_t m = 0; m < minutes; ++m) {
    md += "| " + std::to_string(m + 1);
    for (const json* v : vs) {
      const json& all = (*v)["stats"]["earned_by_minute"];
      // Variants with fewer minutes than the longest one fill their remaining cells with dashes.
      md += m < all.size() ? " | " + Cell(all[m]["p10"], 0) + " / " + Cell(all[m]["median"], 0) + " / " + Cell(all[m]["p90"], 0) : " | -";
    }
    md += " |\n";
  }
  return md;
}

}  // namespace summary
