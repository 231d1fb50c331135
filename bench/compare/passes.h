// SPDX-License-Identifier: MIT
// A contender of the comparisons as a pass: pass(ops) performs the next
// `ops` operations (lookups, loads, calls) from where the last call
// stopped and answers how many found their answer. One pass serves both
// ways a figure is measured:
//   timePass: Google Benchmark's loop, the operations run in batches, each
//     one an iteration, so that the call of the pass is spread over many;
//   measurePair: a figure and its reference in alternating rounds of about
//     20 ms each, in one process, the ratio taken in every round and the
//     median of the rounds kept.
// Why both: on a shared machine the time of a memory-bound operation moves
// by up to 2x within minutes and from one core to another (the host's
// other guests share the memory and the last-level cache). Two medians
// taken minutes apart each carry the machine of their moment, so their
// ratio moves with it; two contenders timed in the same round see the same
// machine, so the ratio of each round, and their median, keeps still.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kiv::bench {

// Performs the next ops operations; answers how many found their answer.
// Throws PassFailure when an operation fails outright.
using Pass = std::function<std::int64_t(std::int64_t ops)>;

// Makes a contender's pass, doing its set-up (a file loaded, a catalog
// opened, the answers checked against the library's); an empty pass, with
// why in *problem, when the contender cannot run.
using MakePass = std::function<Pass(std::string* problem)>;

struct PassFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A pass that calls find(i) for the next indices i, cycling over 0 to
// n - 1, and counts the calls that answer true.
template <typename Find>
Pass cyclePass(std::size_t n, Find find) {
  return [n, find, i = std::size_t{0}](std::int64_t ops) mutable {
    std::int64_t found = 0;
    for (std::int64_t k = 0; k < ops; ++k) {
      found += find(i) ? 1 : 0;
      if (++i == n) i = 0;
    }
    return found;
  };
}

// What a benchmark counts beside the time: start() right before the timed
// loop, finish(state) right after it (both optional).
struct Observer {
  std::function<void()> start;
  std::function<void(benchmark::State&)> finish;
};

// Runs make's pass as the benchmark of `state`, `batch` operations a call;
// the counter "found" is the share of operations that found their answer,
// and each operation counts `bytesPerOp` bytes processed when that is set.
void timePass(benchmark::State& state, const MakePass& make, std::int64_t batch,
              std::int64_t bytesPerOp = 0, const Observer& observer = {});

// The ratio of a figure's time per operation to its reference's, measured
// in alternating rounds (see above).
struct PairedRatio {
  bool measured = false;
  double ratio = 0;  // the rounds' median
  double low = 0;    // their first quartile
  double high = 0;   // their third quartile
  int rounds = 0;
  std::string problem;  // why it was not measured
};

PairedRatio measurePair(const MakePass& figure, const MakePass& reference);

// A contender as a benchmark: its name, its pass, the operations of each
// call of the pass (batch), the unit its figures read best in and the
// bytes each operation processes (0: not counted), and what else its
// benchmark counts.
struct Contender {
  Contender(std::string n, MakePass m, std::int64_t b = 64,
            benchmark::TimeUnit u = benchmark::kNanosecond,
            std::int64_t bytes = 0, Observer o = {})
      : name(std::move(n)),
        make(std::move(m)),
        batch(b),
        unit(u),
        bytesPerOp(bytes),
        observer(std::move(o)) {}

  std::string name;
  MakePass make;
  std::int64_t batch;
  benchmark::TimeUnit unit;
  std::int64_t bytesPerOp;
  Observer observer;
};

// Registers each contender as the benchmark of its name; `contenders`
// must outlive the run.
void registerContenders(const std::vector<Contender>& contenders);

// measurePair of the contenders named `figure` and `reference`; not
// measured when either is not among `contenders`.
PairedRatio measurePair(const std::vector<Contender>& contenders,
                        const std::string& figure,
                        const std::string& reference);

}  // namespace kiv::bench
