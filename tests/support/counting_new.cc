// SPDX-License-Identifier: MIT
#include "support/counting_new.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace kiv::test {
namespace {

// Plain globals on purpose: the operators below run before and after any
// object could hold this state, and the counting is single-threaded.
AllocationStats gStats;
std::uint64_t gFailAt = 0;  // counts down; fails when it reaches 1
bool gFailed = false;

// Every block, of every form, is one malloc'ed area: the header sits just
// before the address handed out and keeps the requested size (counted
// again on free) and the start of the area (for free()). One path for
// plain and over-aligned forms, with no platform call for a block's size.
// A plain block ends where malloc's area ends, so that a sanitizer still
// sees a write past its end.
struct Header {
  void* raw;
  std::size_t size;
};
constexpr std::size_t kPlainAlign = alignof(std::max_align_t);
constexpr std::size_t kHeaderRoom =
    (sizeof(Header) + kPlainAlign - 1) / kPlainAlign * kPlainAlign;

// Returns true when this allocation is the one to fail.
bool takeTurn() {
  ++gStats.count;
  if (gFailAt == 0) return false;
  if (--gFailAt == 0) {
    gFailed = true;
    return true;
  }
  return false;
}

void* allocate(std::size_t n, std::size_t align, bool nothrow) {
  // A plain block starts right after the header room, as aligned as
  // malloc's areas are; an over-aligned one needs room to move up to its
  // alignment.
  const bool over = align > kPlainAlign;
  const std::size_t overhead = kHeaderRoom + (over ? align : 0);
  void* raw = nullptr;
  if (!takeTurn() && n <= std::numeric_limits<std::size_t>::max() - overhead)
    raw = std::malloc(n + overhead);
  if (raw == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + kHeaderRoom;
  if (over) start = (start + align - 1) & ~(std::uintptr_t{align} - 1);
  Header* header = reinterpret_cast<Header*>(start) - 1;
  header->raw = raw;
  header->size = n;
  if (n > gStats.largest) gStats.largest = n;
  gStats.liveBytes += static_cast<std::int64_t>(n);
  if (gStats.liveBytes > gStats.peakLiveBytes)
    gStats.peakLiveBytes = gStats.liveBytes;
  return reinterpret_cast<void*>(start);
}

void deallocate(void* p) noexcept {
  if (p == nullptr) return;
  const Header* header = static_cast<const Header*>(p) - 1;
  gStats.liveBytes -= static_cast<std::int64_t>(header->size);
  std::free(header->raw);
}

}  // namespace

void resetAllocationStats() { gStats = AllocationStats(); }
AllocationStats allocationStats() { return gStats; }
void failAllocationAt(std::uint64_t k) {
  gFailAt = k;
  if (k != 0) gFailed = false;  // disarming keeps the answer for the caller
}
bool injectedFailureHappened() { return gFailed; }

bool allocationCountingWorks() {
  const std::uint64_t before = gStats.count;
  delete new int(1);
  return gStats.count > before;
}

}  // namespace kiv::test

namespace {

constexpr std::size_t kPlain = 0;  // the default alignment

void* take(std::size_t n, std::size_t align, bool nothrow) {
  return kiv::test::allocate(n, align, nothrow);
}
void give(void* p) noexcept { kiv::test::deallocate(p); }
std::size_t aligned(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

void* operator new(std::size_t n) { return take(n, kPlain, false); }
void* operator new[](std::size_t n) { return take(n, kPlain, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return take(n, kPlain, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return take(n, kPlain, true);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return take(n, aligned(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return take(n, aligned(a), false);
}
void* operator new(std::size_t n, std::align_val_t a,
                   const std::nothrow_t&) noexcept {
  return take(n, aligned(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a,
                     const std::nothrow_t&) noexcept {
  return take(n, aligned(a), true);
}

void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  give(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  give(p);
}
void operator delete(void* p, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  give(p);
}
void operator delete[](void* p, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  give(p);
}
