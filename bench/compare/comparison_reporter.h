// SPDX-License-Identifier: MIT
// A console reporter that also remembers the time of every benchmark and,
// at the end of the run, prints each figure beside its reference: the ratio
// of their median times in this run, the ratio measured in alternating
// rounds (passes.h), and whether the goal holds. The goal is judged on the
// paired ratio when it was measured, since that one does not move with
// the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "passes.h"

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
  // Measures the paired ratio of a comparison whose two benchmarks ran.
  using PairFn = std::function<PairedRatio(const Comparison&)>;

  ComparisonReporter(std::vector<Comparison> comparisons, PairFn pair)
      : comparisons_(std::move(comparisons)), pair_(std::move(pair)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Whether every comparison with a goal was measured and met.
  bool allGoalsMet() const { return allMet_; }

 private:
  // Median seconds per iteration of the named benchmark; < 0 if not run.
  double seconds(const std::string& name) const;

  std::vector<Comparison> comparisons_;
  PairFn pair_;
  std::map<std::string, std::vector<double>> times_;
  bool allMet_ = true;
};

}  // namespace kiv::bench
