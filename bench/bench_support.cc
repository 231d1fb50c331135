// SPDX-License-Identifier: MIT
#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace kiv::bench {

bool startBenchmarks(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  // Initialize has already taken its own flags out of argv, so anything left is unknown.
  return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}

}  // namespace kiv::bench
