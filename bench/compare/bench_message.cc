// SPDX-License-Identifier: MIT
// Messages formatted by the library beside their references, in one run:
// the printf form (kivLangMan_formatMessageUtf8 into a caller's buffer)
// against snprintf on the same pattern and arguments, and the brace form
// against fmt::format on the equivalent pattern; the allocations of each
// are counted as "allocs" per call (the library's must be zero). A table
// of ratios and goals ends the run.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comparison_reporter.h"
#include "kiv_lang.h"
#include "support/counting_new.h"

namespace {

constexpr int kFiles = 1234;
constexpr const char* kDir = "/home/user/Documents";
constexpr double kDone = 57.25;

std::vector<kivFormatArg> arguments() {
  std::vector<kivFormatArg> args(3);
  args[0].name = "n";
  args[0].type = KIV_ARG_INT;
  args[0].value.i = kFiles;
  args[1].name = "dir";
  args[1].type = KIV_ARG_UTF8;
  args[1].value.text.units = kDir;
  args[1].value.text.length = static_cast<int64_t>(std::strlen(kDir));
  args[2].name = "done";
  args[2].type = KIV_ARG_DOUBLE;
  args[2].value.d = kDone;
  return args;
}

// Allocations per iteration, as a counter beside the time.
class AllocationCounter {
 public:
  AllocationCounter() { kiv::test::resetAllocationStats(); }
  void report(benchmark::State& state) {
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(kiv::test::allocationStats().count),
        benchmark::Counter::kAvgIterations);
  }
};

struct PrintfCase {
  const char* name;
  const char* pattern;
};
// A message in its source order and in a translation's order.
const PrintfCase kPrintf[] = {
    {"Plain", "Copied %d files to %s (%.2f%% done)"},
    {"Positions", "%2$s: %1$d Dateien kopiert (%3$.2f %% fertig)"},
    {"Integers", "%5d|%-8x|%#o|%+lld|%08.3d"},
    {"Floats", "%.3e %g %10.4f %a"},
};

void kivPrintf(benchmark::State& state, const char* pattern) {
  const std::vector<kivFormatArg> args = arguments();
  std::vector<kivFormatArg> ints(5, args[0]);
  std::vector<kivFormatArg> floats(4, args[2]);
  const bool isInts = std::strncmp(pattern, "%5d", 3) == 0;
  const bool isFloats = std::strncmp(pattern, "%.3e", 4) == 0;
  const std::vector<kivFormatArg>& use = isInts     ? ints
                                         : isFloats ? floats
                                                    : args;
  char buffer[256];
  AllocationCounter allocs;
  for (auto _ : state) {
    const int64_t n = kivLangMan_formatMessageUtf8(
        KIV_FORMAT_PRINTF, pattern, use.data(),
        static_cast<int32_t>(use.size()), buffer, sizeof buffer, nullptr);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
  allocs.report(state);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void snprintfBench(benchmark::State& state, const char* pattern) {
  const bool isInts = std::strncmp(pattern, "%5d", 3) == 0;
  const bool isFloats = std::strncmp(pattern, "%.3e", 4) == 0;
  char buffer[256];
  AllocationCounter allocs;
  for (auto _ : state) {
    int n;
    if (isInts) {
      n = std::snprintf(buffer, sizeof buffer, pattern, kFiles, kFiles, kFiles,
                        static_cast<long long>(kFiles), kFiles);
    } else if (isFloats) {
      n = std::snprintf(buffer, sizeof buffer, pattern, kDone, kDone, kDone,
                        kDone);
    } else {
      n = std::snprintf(buffer, sizeof buffer, pattern, kFiles, kDir, kDone);
    }
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
  allocs.report(state);
}
#pragma GCC diagnostic pop

void kivBraces(benchmark::State& state) {
  const std::vector<kivFormatArg> args = arguments();
  char buffer[256];
  AllocationCounter allocs;
  for (auto _ : state) {
    const int64_t n = kivLangMan_formatMessageUtf8(
        KIV_FORMAT_BRACES, "Copied {n} files to {dir} ({done} done)",
        args.data(), 3, buffer, sizeof buffer, nullptr);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
  allocs.report(state);
}

void fmtBraces(benchmark::State& state) {
  const std::string dir = kDir;
  AllocationCounter allocs;
  for (auto _ : state) {
    std::string s = fmt::format(
        fmt::runtime("Copied {n} files to {dir} ({done} done)"),
        fmt::arg("n", kFiles), fmt::arg("dir", dir), fmt::arg("done", kDone));
    benchmark::DoNotOptimize(s);
  }
  allocs.report(state);
}

void kivSelect(benchmark::State& state) {
  std::vector<kivFormatArg> args = arguments();
  args[1].value.text.units = "female";
  args[1].value.text.length = 6;
  char buffer[256];
  AllocationCounter allocs;
  for (auto _ : state) {
    const int64_t n = kivLangMan_formatMessageUtf8(
        KIV_FORMAT_BRACES,
        "{dir, select, female {Sie hat {n} Dateien} male {Er hat {n} "
        "Dateien} other {Es hat {n} Dateien}}",
        args.data(), 3, buffer, sizeof buffer, nullptr);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
  allocs.report(state);
}

}  // namespace

int main(int argc, char** argv) {
  using kiv::bench::Comparison;
  using kiv::bench::ComparisonReporter;
  benchmark::Initialize(&argc, argv);
  std::vector<Comparison> comparisons;
  for (const PrintfCase& c : kPrintf) {
    const std::string kiv = std::string("Printf/") + c.name + "/kiv_lang";
    const std::string ref = std::string("Printf/") + c.name + "/snprintf";
    const char* pattern = c.pattern;
    benchmark::RegisterBenchmark(
        kiv.c_str(), [pattern](benchmark::State& s) { kivPrintf(s, pattern); });
    benchmark::RegisterBenchmark(ref.c_str(), [pattern](benchmark::State& s) {
      snprintfBench(s, pattern);
    });
    comparisons.push_back({std::string("printf form, ") + c.name, kiv, ref, 1.0,
                           "at most 1.0x snprintf"});
  }
  benchmark::RegisterBenchmark("Braces/Named/kiv_lang", kivBraces);
  benchmark::RegisterBenchmark("Braces/Named/fmt", fmtBraces);
  benchmark::RegisterBenchmark("Braces/Select/kiv_lang", kivSelect);
  comparisons.push_back({"brace form, named", "Braces/Named/kiv_lang",
                         "Braces/Named/fmt", 1.5, "at most 1.5x fmt::format"});
  comparisons.push_back({"brace form, select", "Braces/Select/kiv_lang",
                         "Braces/Named/fmt", 0, ""});
  ComparisonReporter reporter(comparisons);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Timing goals are reported, not enforced: they depend on the machine.
  return 0;
}
