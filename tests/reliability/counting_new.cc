// SPDX-License-Identifier: MIT
#include "counting_new.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#else
#include <malloc.h>
#endif

namespace kiv::reliability {
namespace {

// Plain globals on purpose: the operators below run before and after any
// object could hold this state, and the tests are single-threaded.
AllocationStats gStats;
// Zero means disarmed, so an injected failure fires once and later allocations succeed until the
// next arming.
std::uint64_t gFailAt = 0;  // counts down; fails when it reaches 1
bool gFailed = false;

// Gives the allocator's own size for the block, which may exceed the request. The same figure is
// added on allocation and subtracted on release, so the balance needs no size header.
std::size_t usable(void* p) {
#if defined(_WIN32)
  return _msize(p);
#else
  return malloc_usable_size(p);
#endif
}

// Returns true when this allocation is the one to fail.
bool takeTurn() {
  // Counted before the failure is decided, so an allocation made to fail is in the count too.
  ++gStats.count;
  if (gFailAt == 0) return false;
  // With 3 armed, two calls leave 2 and then 1 and succeed; the third reaches 0 and fails.
  if (--gFailAt == 0) {
    gFailed = true;
    return true;
  }
  return false;
}

void noteAlloc(void* p, std::size_t request) {
  // The largest figure tracks the requested size, while the live bytes track the usable size.
  if (request > gStats.largest) gStats.largest = request;
  gStats.liveBytes += static_cast<std::int64_t>(usable(p));
  if (gStats.liveBytes > gStats.peakLiveBytes)
    gStats.peakLiveBytes = gStats.liveBytes;
}

void noteFree(void* p) {
  // Deleting null is legal and must not change the balance.
  if (p) gStats.liveBytes -= static_cast<std::int64_t>(usable(p));
}

void* allocate(std::size_t n, bool nothrow) {
  if (takeTurn()) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhaustion, so an empty request takes one
  // byte.
  void* p = std::malloc(n ? n : 1);
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  noteAlloc(p, n);
  return p;
}

void deallocate(void* p) {
  // The size must be read while the block still exists, hence before free.
  noteFree(p);
  std::free(p);
}

void* allocateAligned(std::size_t n, std::size_t align, bool nothrow) {
  if (takeTurn()) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, 4 becomes
  // 8.
  if (align < sizeof(void*)) align = sizeof(void*);
#if defined(_WIN32)
  void* p = _aligned_malloc(n ? n : 1, align);
#else
  void* p = nullptr;
  // Failure is reported by the return value, so null is set here for the shared check below.
  if (posix_memalign(&p, align, n ? n : 1) != 0) p = nullptr;
#endif
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
#if defined(_WIN32)
  // _msize does not apply to blocks from _aligned_malloc, so here they stay out of the live bytes,
  // both on allocation and on release.
  if (n > gStats.largest) gStats.largest = n;
#else
  noteAlloc(p, n);
#endif
  return p;
}

void deallocateAligned(void* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  noteFree(p);
  std::free(p);
#endif
}

}  // namespace

// Leaves an armed failure as it is. A block taken before the reset but freed after it is still
// subtracted.
void resetAllocationStats() { gStats = AllocationStats(); }
AllocationStats allocationStats() { return gStats; }
// k counts from this call, not from the last reset; 1 fails the very next allocation.
void failAllocationAt(std::uint64_t k) {
  gFailAt = k;
  if (k != 0) gFailed = false;  // disarming keeps the answer for the caller
}
bool injectedFailureHappened() { return gFailed; }

// The probe uses up a turn, so call it with no failure armed.
bool allocationCountingWorks() {
  const std::uint64_t before = gStats.count;
  delete new int(1);
  return gStats.count > before;
}

}  // namespace kiv::reliability

using kiv::reliability::allocate;
using kiv::reliability::allocateAligned;
using kiv::reliability::deallocate;
using kiv::reliability::deallocateAligned;

void* operator new(std::size_t n) { return allocate(n, false); }
void* operator new[](std::size_t n) { return allocate(n, false); }
// An exception leaving a noexcept function ends the program, so failure must come back as null.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, true);
}
void operator delete(void* p) noexcept { deallocate(p); }
void operator delete[](void* p) noexcept { deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { deallocate(p); }
// Runs when a constructor throws after a nothrow new.
void operator delete(void* p, const std::nothrow_t&) noexcept { deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  deallocate(p);
}

void* operator new(std::size_t n, std::align_val_t a) {
  return allocateAligned(n, static_cast<std::size_t>(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocateAligned(n, static_cast<std::size_t>(a), false);
}
void* operator new(std::size_t n, std::align_val_t a,
                   const std::nothrow_t&) noexcept {
  return allocateAligned(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a,
                     const std::nothrow_t&) noexcept {
  return allocateAligned(n, static_cast<std::size_t>(a), true);
}
// Aligned blocks need their own release path, since on Windows _aligned_malloc pairs only with
// _aligned_free.
void operator delete(void* p, std::align_val_t) noexcept {
  deallocateAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  deallocateAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  deallocateAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  deallocateAligned(p);
}
void operator delete(void* p, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  deallocateAligned(p);
}
void operator delete[](void* p, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  deallocateAligned(p);
}
