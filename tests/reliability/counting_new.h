// SPDX-License-Identifier: MIT
// A replacement of the global operator new (every form) that counts
// allocations and can make the k-th one fail.
//
// Linking counting_new.cc into a test executable replaces the operators for
// the whole executable, the library code linked into it included. The
// counters are process-wide test state, read and changed only from the
// test's thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::reliability {

struct AllocationStats {
  std::uint64_t count = 0;     // allocations since the last reset
  std::int64_t liveBytes = 0;  // allocated minus freed since the reset
  std::int64_t peakLiveBytes = 0;
  std::size_t largest = 0;  // largest single request
};

// Starts counting afresh (live bytes from zero).
void resetAllocationStats();
AllocationStats allocationStats();

// Makes the k-th allocation from now on fail (the throwing forms raise
// std::bad_alloc, the nothrow forms answer null), and every later one
// succeed again. k = 0 disarms.
void failAllocationAt(std::uint64_t k);
// True once the failure armed last has been delivered (disarming with 0
// keeps the answer).
bool injectedFailureHappened();

// True when the replacement is in force (the build links it and the
// platform lets an executable replace the operators).
bool allocationCountingWorks();

}  // namespace kiv::reliability
