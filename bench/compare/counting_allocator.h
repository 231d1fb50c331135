// SPDX-License-Identifier: MIT
// Linking counting_allocator.cc into an executable replaces the plain forms
// of the global operator new and delete for the whole process, the shared
// library included: every block is counted with its requested size. The
// counters are process-wide and meant for a single-threaded measurement.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiv::bench {

struct HeapCounters {
  std::uint64_t allocations = 0;  // blocks allocated since the start
  std::int64_t liveBytes = 0;     // requested bytes of the blocks not yet freed
};

HeapCounters heapCounters();

}  // namespace kiv::bench
