// SPDX-License-Identifier: MIT
#include "comparison_reporter.h"

#include <algorithm>
#include <cstdio>

namespace kiv::bench {
namespace {

// Takes seconds and picks the unit by size: 0.00025 prints as "250.00 us". A negative value is the
// mark seconds() returns for a name without samples.
std::string formatTime(double s) {
  char text[32];
  if (s < 0) return "not run";
  if (s < 1e-6)
    std::snprintf(text, sizeof text, "%.1f ns", s * 1e9);
  else if (s < 1e-3)
    std::snprintf(text, sizeof text, "%.2f us", s * 1e6);
  else if (s < 1)
    std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
  else
    std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

std::string formatRatio(double r) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", r);
  return text;
}

}  // namespace

void ComparisonReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Aggregate rows (mean, median and the like) would be counted as extra samples; the iteration
    // check also keeps the division below from dividing by zero.
    if (run.run_type != Run::RT_Iteration || run.error_occurred ||
        run.iterations <= 0) {
      continue;
    }
    // Each repetition adds one sample, in seconds per iteration whatever display unit the
    // benchmark chose.
    times_[run.run_name.function_name].push_back(
        run.real_accumulated_time / static_cast<double>(run.iterations));
  }
  ConsoleReporter::ReportRuns(runs);
}

// Median of the samples, or -1 if there are none. It sorts a copy, so times_ keeps its run order;
// with an even count it takes the upper middle, e.g. the third smallest of four.
double ComparisonReporter::seconds(const std::string& name) const {
  const auto it = times_.find(name);
  if (it == times_.end() || it->second.empty()) return -1;
  std::vector<double> t = it->second;
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void ComparisonReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  std::fprintf(out,
               "\n| what | kiv_lang | reference | time | reference time "
               "| ratio of medians | paired ratio (quartiles) | goal | met |"
               "\n|---|---|---|---|---|---|---|---|---|\n");
  for (const Comparison& c : comparisons_) {
    const double f = seconds(c.figure);
    const double r = seconds(c.reference);
    std::string ratio = "n/a";
    std::string paired = "n/a";
    double judged = -1;
    if (f > 0 && r > 0) {
      ratio = formatRatio(f / r);
      judged = f / r;
      // Paired only when both ran: a filter that left one out leaves the
      // comparison out too.
      const PairedRatio p = pair_ ? pair_(c) : PairedRatio{};
      if (p.measured) {
        paired = formatRatio(p.ratio) + " (" + formatRatio(p.low) + "-" +
                 formatRatio(p.high) + ")";
        // A measured paired ratio replaces the ratio of medians in the verdict; otherwise the
        // latter decides.
        judged = p.ratio;
      } else if (!p.problem.empty()) {
        paired = "not measured: " + p.problem;
      }
    }
    std::string met = c.maxRatio > 0 ? "not measured" : "-";
    // Compares the unrounded ratio, so 1.0004 prints as 1.000 yet misses a goal of 1.0.
    if (c.maxRatio > 0 && judged > 0) met = judged <= c.maxRatio ? "yes" : "NO";
    // A goal that could not be measured counts as unmet too.
    if (c.maxRatio > 0 && met != "yes") allMet_ = false;
    std::fprintf(out, "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                 c.label.c_str(), c.figure.c_str(), c.reference.c_str(),
                 formatTime(f).c_str(), formatTime(r).c_str(), ratio.c_str(),
                 paired.c_str(), c.goal.empty() ? "-" : c.goal.c_str(),
                 met.c_str());
    // Pushes this row out before pair_ runs for the next one.
    std::fflush(out);
  }
}

}  // namespace kiv::bench
