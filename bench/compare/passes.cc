// SPDX-License-Identifier: MIT
#include "passes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

namespace kiv::bench {
namespace {

// A round times one pass of each contender of about this length: long
// enough for the clock and for each contender to bring its own data back
// into the caches, short enough for the machine to stay the same between
// the two. KIV_BENCH_PASS_MS sets another length, to check that a ratio
// does not depend on it.
constexpr double kPassSeconds = 0.02;
constexpr int kRounds = 21;

double passSeconds() {
  const char* ms = std::getenv("KIV_BENCH_PASS_MS");
  if (ms == nullptr) return kPassSeconds;
  const double v = std::strtod(ms, nullptr);
  return v > 0 && v <= 10000 ? v / 1000 : kPassSeconds;
}

double secondsOf(Pass& pass, std::int64_t ops) {
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t found = pass(ops);
  const auto end = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(found);
  return std::chrono::duration<double>(end - start).count();
}

// The number of operations of a pass of at least `seconds`, found by
// doubling from one (which also brings the contender's data into the
// caches before the first round).
std::int64_t opsPerPass(Pass& pass, double seconds) {
  std::int64_t ops = 1;
  while (secondsOf(pass, ops) < seconds && ops < (std::int64_t{1} << 40))
    ops *= 2;
  return ops;
}

}  // namespace

void timePass(benchmark::State& state, const MakePass& make, std::int64_t batch,
              std::int64_t bytesPerOp, const Observer& observer) {
  std::string problem;
  Pass pass = make(&problem);
  if (!pass) {
    state.SkipWithError(problem.empty() ? "the contender cannot run"
                                        : problem.c_str());
    return;
  }
  std::int64_t found = 0;
  if (observer.start) observer.start();
  try {
    while (state.KeepRunningBatch(batch)) found += pass(batch);
  } catch (const PassFailure& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (observer.finish) observer.finish(state);
  const auto iterations = static_cast<std::int64_t>(state.iterations());
  state.counters["found"] =
      static_cast<double>(found) / static_cast<double>(iterations);
  state.SetItemsProcessed(iterations);
  if (bytesPerOp > 0) state.SetBytesProcessed(iterations * bytesPerOp);
}

PairedRatio measurePair(const MakePass& figure, const MakePass& reference) {
  PairedRatio out;
  Pass passes[2];
  passes[0] = figure(&out.problem);
  if (passes[0]) passes[1] = reference(&out.problem);
  if (!passes[0] || !passes[1]) {
    if (out.problem.empty()) out.problem = "a contender cannot run";
    return out;
  }
  try {
    const double seconds = passSeconds();
    const std::int64_t ops[2] = {opsPerPass(passes[0], seconds),
                                 opsPerPass(passes[1], seconds)};
    std::vector<double> ratios;
    for (int r = 0; r < kRounds; ++r) {
      double perOp[2];
      // Each contender goes first in every other round, so that neither
      // always finds the caches as the other left them.
      for (int k = 0; k < 2; ++k) {
        const int who = (r + k) % 2;
        perOp[who] =
            secondsOf(passes[who], ops[who]) / static_cast<double>(ops[who]);
      }
      ratios.push_back(perOp[0] / perOp[1]);
    }
    std::sort(ratios.begin(), ratios.end());
    out.measured = true;
    out.rounds = kRounds;
    out.ratio = ratios[ratios.size() / 2];
    out.low = ratios[ratios.size() / 4];
    out.high = ratios[ratios.size() * 3 / 4];
  } catch (const PassFailure& e) {
    out.problem = e.what();
  }
  return out;
}

void registerContenders(const std::vector<Contender>& contenders) {
  for (const Contender& c : contenders) {
    benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& s) {
      timePass(s, c.make, c.batch, c.bytesPerOp, c.observer);
    })->Unit(c.unit);
  }
}

PairedRatio measurePair(const std::vector<Contender>& contenders,
                        const std::string& figure,
                        const std::string& reference) {
  const auto named = [&](const std::string& name) -> const Contender* {
    for (const Contender& c : contenders) {
      if (c.name == name) return &c;
    }
    return nullptr;
  };
  const Contender* f = named(figure);
  const Contender* r = named(reference);
  if (f == nullptr || r == nullptr) return {};
  return measurePair(f->make, r->make);
}

}  // namespace kiv::bench
