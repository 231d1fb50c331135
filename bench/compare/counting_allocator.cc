// SPDX-License-Identifier: MIT
#include "counting_allocator.h"

#include <cstdlib>
#include <new>

namespace kiv::bench {
namespace {

// Plain globals: the operators run before and after any object could hold
// them. Each block carries its size in a header of max_align_t's alignment.
HeapCounters gCounters;
// Has to be at least sizeof(std::size_t), since the size is stored at its front. Shifting by a
// whole max_align_t alignment keeps the caller's pointer as aligned as malloc's.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Returns null when malloc fails, with the counters untouched. With a 16-byte header, a request
// for 100 bytes takes 116 from malloc, adds 100 to liveBytes and hands out raw + 16.
void* countedAllocate(std::size_t n) {
  void* raw = std::malloc(n + kHeader);
  if (raw == nullptr) return nullptr;
  *static_cast<std::size_t*>(raw) = n;
  ++gCounters.allocations;
  gCounters.liveBytes += static_cast<std::int64_t>(n);
  return static_cast<char*>(raw) + kHeader;
}

void countedFree(void* p) {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  // The size must be read from the header before free gives the block back.
  gCounters.liveBytes -=
      static_cast<std::int64_t>(*static_cast<std::size_t*>(raw));
  std::free(raw);
}

void* allocateOrThrow(std::size_t n) {
  void* p = countedAllocate(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

HeapCounters heapCounters() { return gCounters; }

}  // namespace kiv::bench

void* operator new(std::size_t n) { return kiv::bench::allocateOrThrow(n); }
void* operator new[](std::size_t n) { return kiv::bench::allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return kiv::bench::countedAllocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return kiv::bench::countedAllocate(n);
}
void operator delete(void* p) noexcept { kiv::bench::countedFree(p); }
void operator delete[](void* p) noexcept { kiv::bench::countedFree(p); }
// The size passed in is ignored: the header already holds the requested one, so sized and unsized
// forms subtract the same amount.
void operator delete(void* p, std::size_t) noexcept {
  kiv::bench::countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  kiv::bench::countedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  kiv::bench::countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  kiv::bench::countedFree(p);
}
