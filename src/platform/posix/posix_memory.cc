// SPDX-License-Identifier: MIT
// The POSIX stand-in's requests about memory: backing pages now, and blocks
// mapped on their own for large payloads.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/posix_calls.h"
#include "platform/posix/posix_support.h"

namespace kiv::sys {
namespace {

// The size of a transparent huge page on the systems that have them
// (x86-64, and the usual arm64 configuration); elsewhere the alignment only
// costs address space.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t pageSize() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::uintptr_t>(size) : 4096;
}

std::uintptr_t roundUp(std::uintptr_t n, std::uintptr_t unit) {
  return (n + unit - 1) & ~(unit - 1);
}

// A request that changes no byte a caller sees: its failure is ignored, and
// errno is put back.
void hint(void* begin, std::uintptr_t length, int advice) {
  const int saved = errno;
  posix::calls().madvise(begin, length, advice);
  errno = saved;
}

// Gives the pages of [begin, end) back to the system. The huge pages they
// lie in are no longer offered for huge pages: the kernel's background
// collapse would otherwise make one of a range that keeps a few small
// pages, filling the ones given back again.
void giveBack(std::uint8_t* begin, std::uint8_t* end) {
  if (end <= begin) return;
  hint(begin, static_cast<std::uintptr_t>(end - begin), MADV_DONTNEED);
#ifdef MADV_NOHUGEPAGE
  const std::uintptr_t from =
      reinterpret_cast<std::uintptr_t>(begin) & ~(kHugePage - 1);
  hint(reinterpret_cast<void*>(from),
       reinterpret_cast<std::uintptr_t>(end) - from, MADV_NOHUGEPAGE);
#endif
}

}  // namespace

bool prefaultMemory(void* begin, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = pageSize();
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // The whole pages inside the range; none when it wraps or holds none.
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end =
      size > UINTPTR_MAX - start ? 0 : (start + size) & ~(page - 1);
  if (begin == nullptr || first < start || end <= first) {
    setLastError(0);
    return true;
  }
  // errno is put back: the request changes nothing a caller sees.
  const int saved = errno;
  // Memory that the allocator hands out again is backed already, and asking
  // would cost a walk over every page of it for nothing; its last page
  // tells (a heap grown at its end for the block has that page new). The
  // pages are otherwise supplied as a write would fault them in, their
  // contents kept.
  unsigned char last = 0;
  const bool backed =
      posix::calls().mincore(reinterpret_cast<void*>(end - page), page,
                             &last) == 0 &&
      (last & 1) != 0;
  const bool ok =
      backed || posix::calls().madvise(reinterpret_cast<void*>(first),
                                       end - first, MADV_POPULATE_WRITE) == 0;
  if (ok) {
    setLastError(0);
  } else {
    posix::setLastErrorFromErrno(errno);
  }
  errno = saved;
  return ok;
#else
  (void)begin;
  (void)size;
  setLastError(kErrorInvalidFunction);
  return false;
#endif
}

MappedBlock mapBlock(std::size_t size) {
  const std::uintptr_t page = pageSize();
  // The block's pages, and room to place them on a huge page's boundary.
  if (size == 0 || size > SIZE_MAX - 2 * kHugePage) {
    setLastError(kErrorInvalidParameter);
    return {};
  }
  const std::uintptr_t used = roundUp(size, page);
  const std::uintptr_t huge = roundUp(size, kHugePage);
  const std::uintptr_t span = huge + kHugePage;
  const int saved = errno;
  void* base = posix::calls().mmap(nullptr, span, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    posix::setLastErrorFromErrno(errno);
    errno = saved;
    return {};
  }
  const std::uintptr_t start =
      roundUp(reinterpret_cast<std::uintptr_t>(base), kHugePage);
  auto* data = reinterpret_cast<std::uint8_t*>(start);
  // Every request below is a hint: refused, the pages come at their first
  // touch, one by one, zero as the mapping's pages always are.
#ifdef MADV_HUGEPAGE
  hint(data, huge, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  hint(data, used, MADV_POPULATE_WRITE);
#endif
  // Backing the block's last bytes backed the whole huge page around them;
  // its pages past the block go back to the system (the huge page is split
  // for it). The rest of the span was never touched and holds no memory.
  giveBack(data + used, data + huge);
  setLastError(0);
  return {data, size, base, static_cast<std::size_t>(span)};
}

bool resizeBlock(MappedBlock& block, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(block.data);
  const std::uintptr_t room =
      reinterpret_cast<std::uintptr_t>(block.base) + block.span - start;
  if (block.data == nullptr || size == 0 || size > room) return false;
  const std::uintptr_t page = pageSize();
  const std::uintptr_t had = roundUp(block.size, page);
  const std::uintptr_t used = roundUp(size, page);
  giveBack(block.data + used, block.data + had);
#ifdef MADV_POPULATE_WRITE
  if (used > had) hint(block.data + had, used - had, MADV_POPULATE_WRITE);
#endif
  block.size = size;
  return true;
}

void unmapBlock(const MappedBlock& block) noexcept {
  // A whole mapping made by mapBlock: munmap fails only for a range that is
  // not one, so there is nothing to report.
  if (block.base != nullptr) posix::calls().munmap(block.base, block.span);
}

}  // namespace kiv::sys
