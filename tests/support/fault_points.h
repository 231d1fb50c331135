// SPDX-License-Identifier: MIT
// An I/O fault at every system call in turn, for the tests that drive an
// operation through the fault injector (platform/testing/fault_injection.h).
// The GoogleTest part of the test support: it reports through EXPECT and
// SCOPED_TRACE, so it is for test executables, not for the fuzzers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/fault_injection.h"
#include "support/temp_dir.h"

namespace kiv::test {

// Safety net: no operation under test needs anywhere near this many calls
// of one kind; reaching it means the loop never completed.
constexpr std::uint64_t kMaxFaultSteps = 20000;

// Faults after which the run must end as if nothing had happened: the call
// is simply made again (or continued), or it was only a hint.
inline bool isTransparent(sys::faults::Call call, sys::faults::Fault fault) {
  return fault == sys::faults::Fault::interrupted ||
         fault == sys::faults::Fault::shortTransfer ||
         call == sys::faults::Call::memory;
}

// The calls of every kind the injector has seen.
inline std::uint64_t totalCalls(const sys::faults::FaultInjector& injector) {
  std::uint64_t n = 0;
  for (sys::faults::Call c : sys::faults::kAllCalls) n += injector.count(c);
  return n;
}

// One fault point: the k-th call of `call` fails with `fault`.
struct FaultPoint {
  sys::faults::Call call;
  sys::faults::Fault fault;
  std::uint64_t k;
  std::string label() const {
    return std::string(sys::faults::name(call)) + " #" + std::to_string(k) +
           " fails (" + sys::faults::name(fault) + ")";
  }
};

// Runs `operation` once per fault point, for every call kind and every
// fault that fits it, k = 1, 2, ... until a run no longer meets the fault.
// `operation(point, fired, settle)` runs and checks one case and answers
// whether the fault struck: `fired()` tells whether it has; `settle()`
// disarms the injector, so that what the operation does after it (setting
// the scene for the next run, say) meets no fault and is not counted. The
// template settles after the operation when the operation did not.
// `baselineCalls` bounds the calls of one run up to its settling: a run
// that makes far more than a clean one loops. Answers the number of runs in
// which the fault struck; stops at the first failed check.
// What a write that met a fault must leave in `dir`: the target `name`
// holding `next` when the write succeeded and `previous` byte for byte when
// it failed (`now` is what it holds); no temporary file beside it; no
// handle open.
template <typename Content>
void expectWriteOutcome(const sys::faults::FaultInjector& injector,
                        const std::filesystem::path& dir,
                        const std::string& name, bool written,
                        const Content& now, const Content& next,
                        const Content& previous) {
  if (written) {
    EXPECT_TRUE(now == next) << "the target is not the new file";
  } else {
    EXPECT_TRUE(now == previous) << "a failed write changed the target";
  }
  EXPECT_EQ(entryNames(dir), std::vector<std::string>{name})
      << "a temporary file was left behind";
  EXPECT_EQ(injector.openObjects(), 0) << "handle leaked";
}

template <typename Operation>
std::uint64_t everyFaultPoint(sys::faults::FaultInjector& injector,
                              std::uint64_t baselineCalls,
                              Operation operation) {
  std::uint64_t struck = 0;
  for (sys::faults::Call call : sys::faults::kAllCalls) {
    for (sys::faults::Fault fault : sys::faults::kAllFaults) {
      if (!sys::faults::fits(call, fault)) continue;
      std::uint64_t k = 1;
      for (; k < kMaxFaultSteps; ++k) {
        const FaultPoint point{call, fault, k};
        SCOPED_TRACE(point.label());
        const std::uint64_t before = totalCalls(injector);
        std::uint64_t calls = 0;
        bool settled = false;
        const auto settle = [&] {
          if (settled) return;
          calls = totalCalls(injector) - before;
          injector.disarm();
          settled = true;
        };
        injector.arm(call, k, fault);
        const bool fired = operation(
            point, [&] { return injector.fired(); }, settle);
        settle();
        EXPECT_LE(calls, 4 * baselineCalls + 64)
            << "far more calls than a clean run";
        if (!fired || ::testing::Test::HasFailure()) break;
        ++struck;
      }
      EXPECT_LT(k, kMaxFaultSteps);
      if (::testing::Test::HasFailure()) return struck;
    }
  }
  return struck;
}

// A fault loop over `what` must have struck at least once; the count goes
// to the test's output.
inline void expectStruck(const char* what, std::uint64_t struck) {
  EXPECT_GT(struck, 0u) << what;
  std::printf("%s: %llu fault points struck\n", what,
              static_cast<unsigned long long>(struck));
}

}  // namespace kiv::test
