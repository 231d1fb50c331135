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
#include "passes.h"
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

// Allocations per operation, as a counter beside the time.
const kiv::bench::Observer kCountAllocations = {
    [] { kiv::test::resetAllocationStats(); },
    [](benchmark::State& state) {
      state.counters["allocs"] = benchmark::Counter(
          static_cast<double>(kiv::test::allocationStats().count),
          benchmark::Counter::kAvgIterations);
    }};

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

// A pass of `ops` calls of format(buffer), which must succeed.
template <typename Format>
kiv::bench::Pass formatPass(Format format) {
  return [format](std::int64_t ops) {
    char buffer[256];
    for (std::int64_t k = 0; k < ops; ++k) {
      const int64_t n = format(buffer, sizeof buffer);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(buffer);
      if (n < 0) throw kiv::bench::PassFailure("the message did not format");
    }
    return ops;
  };
}

kiv::bench::MakePass kivPrintf(const char* pattern) {
  return [pattern](std::string*) {
    const std::vector<kivFormatArg> args = arguments();
    const bool isInts = std::strncmp(pattern, "%5d", 3) == 0;
    const bool isFloats = std::strncmp(pattern, "%.3e", 4) == 0;
    const std::vector<kivFormatArg> use =
        isInts     ? std::vector<kivFormatArg>(5, args[0])
        : isFloats ? std::vector<kivFormatArg>(4, args[2])
                   : args;
    return formatPass([pattern, use](char* buffer, std::size_t size) {
      return kivLangMan_formatMessageUtf8(
          KIV_FORMAT_PRINTF, pattern, use.data(),
          static_cast<int32_t>(use.size()), buffer, static_cast<int64_t>(size),
          nullptr);
    });
  };
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
kiv::bench::MakePass snprintfPass(const char* pattern) {
  return [pattern](std::string*) {
    const bool isInts = std::strncmp(pattern, "%5d", 3) == 0;
    const bool isFloats = std::strncmp(pattern, "%.3e", 4) == 0;
    return formatPass([pattern, isInts, isFloats](char* buffer,
                                                  std::size_t size) -> int64_t {
      if (isInts) {
        return std::snprintf(buffer, size, pattern, kFiles, kFiles, kFiles,
                             static_cast<long long>(kFiles), kFiles);
      }
      if (isFloats) {
        return std::snprintf(buffer, size, pattern, kDone, kDone, kDone, kDone);
      }
      return std::snprintf(buffer, size, pattern, kFiles, kDir, kDone);
    });
  };
}
#pragma GCC diagnostic pop

// The brace form of `pattern` with arguments() (their text replaced by
// `dir` when that is set).
kiv::bench::MakePass kivBraces(const char* pattern, const char* dir) {
  return [pattern, dir](std::string*) {
    std::vector<kivFormatArg> args = arguments();
    if (dir != nullptr) {
      args[1].value.text.units = dir;
      args[1].value.text.length = static_cast<int64_t>(std::strlen(dir));
    }
    return formatPass([pattern, args](char* buffer, std::size_t size) {
      return kivLangMan_formatMessageUtf8(
          KIV_FORMAT_BRACES, pattern, args.data(),
          static_cast<int32_t>(args.size()), buffer, static_cast<int64_t>(size),
          nullptr);
    });
  };
}

kiv::bench::MakePass fmtBraces() {
  return [](std::string*) {
    const std::string dir = kDir;
    return formatPass([dir](char*, std::size_t) {
      std::string s = fmt::format(
          fmt::runtime("Copied {n} files to {dir} ({done} done)"),
          fmt::arg("n", kFiles), fmt::arg("dir", dir), fmt::arg("done", kDone));
      benchmark::DoNotOptimize(s);
      return static_cast<int64_t>(s.size());
    });
  };
}

}  // namespace

int main(int argc, char** argv) {
  using kiv::bench::Comparison;
  using kiv::bench::ComparisonReporter;
  using kiv::bench::Contender;
  benchmark::Initialize(&argc, argv);
  std::vector<Comparison> comparisons;
  std::vector<Contender> contenders;
  const auto add = [&contenders](std::string name, kiv::bench::MakePass make) {
    contenders.emplace_back(std::move(name), std::move(make), 64,
                            benchmark::kNanosecond, 0, kCountAllocations);
  };
  for (const PrintfCase& c : kPrintf) {
    const std::string kiv = std::string("Printf/") + c.name + "/kiv_lang";
    const std::string ref = std::string("Printf/") + c.name + "/snprintf";
    add(kiv, kivPrintf(c.pattern));
    add(ref, snprintfPass(c.pattern));
    comparisons.push_back({std::string("printf form, ") + c.name, kiv, ref, 1.0,
                           "at most 1.0x snprintf"});
  }
  add("Braces/Named/kiv_lang",
      kivBraces("Copied {n} files to {dir} ({done} done)", nullptr));
  add("Braces/Named/fmt", fmtBraces());
  add("Braces/Select/kiv_lang",
      kivBraces("{dir, select, female {Sie hat {n} Dateien} male {Er hat {n} "
                "Dateien} other {Es hat {n} Dateien}}",
                "female"));
  comparisons.push_back({"brace form, named", "Braces/Named/kiv_lang",
                         "Braces/Named/fmt", 1.5, "at most 1.5x fmt::format"});
  comparisons.push_back({"brace form, select", "Braces/Select/kiv_lang",
                         "Braces/Named/fmt", 0, ""});
  // The method's own spread: one contender paired with itself.
  comparisons.push_back({"printf form, Integers (the same contender twice)",
                         "Printf/Integers/kiv_lang", "Printf/Integers/kiv_lang",
                         0, ""});
  kiv::bench::registerContenders(contenders);
  ComparisonReporter reporter(comparisons, [&](const Comparison& x) {
    return kiv::bench::measurePair(contenders, x.figure, x.reference);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Timing goals are reported, not enforced: they depend on the machine.
  return 0;
}
