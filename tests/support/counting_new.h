// SPDX-License-Identifier: MIT
// A replacement of the global operator new (every form) that counts
// allocations and their requested bytes, and can make the k-th one fail.
//
// Linking the object library kiv_test_counting_new into an executable
// replaces the operators for the whole executable, the library code linked
// into it included (on Windows, not the code of a DLL it loads). The
// counters are process-wide state, read and changed only from one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::test {

struct AllocationStats {
  std::uint64_t count = 0;     // allocations since the last reset
  std::int64_t liveBytes = 0;  // requested minus freed since the reset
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

}  // namespace kiv::test
