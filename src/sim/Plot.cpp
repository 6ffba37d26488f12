// SVG plot of money balance and cumulative earnings over game time, a marker at every unlock.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "sim/SimGame.h"
#include "sim/SimStats.h"

namespace {
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}
// Used for the bot and area names, whose characters could otherwise be read as SVG tags. It walks
// the input, not the output, so the ampersands it adds are not escaped again.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else o += c;
  }
  return o;
}
}  // namespace

bool WriteSvgPlot(const std::string& path, const SimStats& s) {
  const double W = 960, H = 540, L = 70, R = 20, T = 30, B = 50;
  // The floor of 1 keeps X from dividing by zero when a run has no game time. yMax starts at 10
  // for the same reason in Y.
  double tMax = std::max(1.0, s.gameSeconds);
  double yMax = 10;
  for (auto& p : s.series) yMax = std::max(yMax, double(std::max(p.balance, p.earned)));
  yMax *= 1.05;
  auto X = [&](double t) { return L + (W - L - R) * t / tMax; };
  // SVG's y grows downwards, so the value is taken off the bottom edge: 0 lands at 490 and yMax at
  // 30.
  auto Y = [&](double v) { return H - B - (H - T - B) * v / yMax; };
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"540\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + Num(L) + "\" y=\"20\" font-size=\"14\">seed " + std::to_string(s.seed) + ", bot " + Escape(s.bot) +
         ": money over game time</text>\n";
  // Axes with ticks.
  svg += "<line x1=\"" + Num(L) + "\" y1=\"" + Num(H - B) + "\" x2=\"" + Num(W - R) + "\" y2=\"" + Num(H - B) + "\" stroke=\"black\"/>\n";
  svg += "<line x1=\"" + Num(L) + "\" y1=\"" + Num(T) + "\" x2=\"" + Num(L) + "\" y2=\"" + Num(H - B) + "\" stroke=\"black\"/>\n";
  for (int i = 0; i <= 5; ++i) {
    // Six ticks from 0 to the maximum. The money label drops its fraction: with yMax 10.5 the
    // second tick sits at 2.1 and reads 2.
    double t = tMax * i / 5, v = yMax * i / 5;
    svg += "<text x=\"" + Num(X(t)) + "\" y=\"" + Num(H - B + 18) + "\" text-anchor=\"middle\">" + Num(t / 60) + " min</text>\n";
    svg += "<text x=\"" + Num(L - 6) + "\" y=\"" + Num(Y(v) + 4) + "\" text-anchor=\"end\">" + std::to_string(long(v)) + "</text>\n";
  }
  // Appends one curve and its legend entry to svg. The accessor picks the field, so both curves
  // share the same scales and can be compared.
  auto line = [&](auto value, const char* colour, const char* label, double ly) {
    std::string pts;
    for (auto& p : s.series) pts += Num(X(p.gameSeconds)) + "," + Num(Y(double(value(p)))) + " ";
    svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" points=\"" + pts + "\"/>\n";
    svg += "<text x=\"" + Num(W - R - 160) + "\" y=\"" + Num(ly) + "\" fill=\"" + colour + "\">" + label + "</text>\n";
  };
  line([](const SimSample& p) { return p.earned; }, "#1f77b4", "cumulative earnings", T + 10);
  line([](const SimSample& p) { return p.balance; }, "#d62728", "money balance", T + 26);
  for (auto& u : s.unlocks) {
    double x = X(u.gameSeconds);
    svg += "<line x1=\"" + Num(x) + "\" y1=\"" + Num(T) + "\" x2=\"" + Num(x) + "\" y2=\"" + Num(H - B) +
           "\" stroke=\"#2ca02c\" stroke-dasharray=\"3,3\"/>\n";
    // The translate moves the origin beside the marker before the turn, so the label runs down
    // along its line instead of swinging round the picture's corner.
    svg += "<text transform=\"translate(" + Num(x + 3) + "," + Num(T + 40) + ") rotate(90)\" fill=\"#2ca02c\">" +
           std::to_string(u.index) + " " + Escape(u.area) + (u.restored ? " (restored)" : "") + "</text>\n";
  }
  svg += "</svg>\n";
  std::ofstream f(path);
  f << svg;
  f.close();  // a full disk shows only once the buffer goes out
  return !f.fail();
}
