// SPDX-License-Identifier: MIT
// A console reporter that also remembers the time of every benchmark and,
// at the end of the run, prints each figure beside its reference: the ratio
// of the two times measured in this one run, and whether the goal holds.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kiv::bench {

struct Comparison {
  std::string label;      // what is compared
  std::string figure;     // benchmark name of the library's figure
  std::string reference;  // benchmark name of the reference
  // Goal on figure time / reference time: met when the ratio is at most
  // maxRatio; 0 for none (the figure is reported only).
  double maxRatio = 0;
  std::string goal;  // the goal in words
};

class ComparisonReporter : public benchmark::ConsoleReporter {
 public:
  explicit ComparisonReporter(std::vector<Comparison> comparisons)
      : comparisons_(std::move(comparisons)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Whether every comparison with a goal was measured and met.
  bool allGoalsMet() const { return allMet_; }

 private:
  // Median seconds per iteration of the named benchmark; < 0 if not run.
  double seconds(const std::string& name) const;

  std::vector<Comparison> comparisons_;
  std::map<std::string, std::vector<double>> times_;
  bool allMet_ = true;
};

}  // namespace kiv::bench
