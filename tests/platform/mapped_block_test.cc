// SPDX-License-Identifier: MIT
// mapBlock, resizeBlock and unmapBlock: blocks of fresh memory mapped on
// their own for large payloads.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/fault_injection.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#endif

namespace kiv {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Writes a pattern at every 4 KiB step and at the last byte, then checks
// that every byte read back is the one written: the whole block is memory
// of its own.
void expectWritable(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 4093)
    data[i] = static_cast<std::uint8_t>(i * 7 + 1);
  data[size - 1] = 0xA5;
  for (std::size_t i = 0; i < size; i += 4093) {
    if (i == size - 1) continue;
    ASSERT_EQ(data[i], static_cast<std::uint8_t>(i * 7 + 1)) << i;
  }
  EXPECT_EQ(data[size - 1], 0xA5);
}

#ifdef _WIN32

TEST(MappedBlockTest, Win32OffersNoMappingOfItsOwn) {
  sys::setLastError(0);
  sys::MappedBlock block = sys::mapBlock(kMiB);
  EXPECT_EQ(block.data, nullptr);
  EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidFunction);
  EXPECT_FALSE(sys::resizeBlock(block, kMiB));
  sys::unmapBlock(block);
}

#else

// Sizes of every shape: one byte, around a small page, around a huge page,
// several huge pages and an odd end. Each block is zero, writable to its
// last byte, within its mapping, and on a huge page's boundary.
TEST(MappedBlockTest, MapsZeroBlocksOfEverySize) {
  const std::size_t sizes[] = {1,        4095,         4096,
                               4097,     kMiB / 2,     2 * kMiB - 1,
                               2 * kMiB, 2 * kMiB + 1, 5 * kMiB + 3};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    errno = 4321;
    sys::MappedBlock block = sys::mapBlock(size);
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(errno, 4321);
    EXPECT_EQ(sys::getLastError(), 0u);
    EXPECT_EQ(block.size, size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data) % (2 * kMiB), 0u);
    const auto base = reinterpret_cast<std::uintptr_t>(block.base);
    const auto data = reinterpret_cast<std::uintptr_t>(block.data);
    EXPECT_LE(base, data);
    EXPECT_LE(data + size, base + block.span);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < size; ++i) nonZero += block.data[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    expectWritable(block.data, size);
    sys::unmapBlock(block);
  }
}

// The flags of the mapping that holds `address`, as /proc/self/smaps
// lists them ("VmFlags: rd wr ..."); empty when there is no such list.
std::string mappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' &&
        line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// The pages of the last huge page past the block hold no memory: backing
// the block in huge pages must not leave up to 2 MiB per block resident,
// nor offer that page for huge pages again (the kernel's background
// collapse would fill it: "nh" in its mapping's flags).
TEST(MappedBlockTest, KeepsNoMemoryPastTheBlock) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const std::size_t size : {kMiB / 2 + 5, kMiB + 1, 3 * kMiB}) {
    SCOPED_TRACE(size);
    sys::MappedBlock block = sys::mapBlock(size);
    ASSERT_NE(block.data, nullptr);
    const std::size_t used = (size + page - 1) / page * page;
    const std::size_t huge = (size + 2 * kMiB - 1) / (2 * kMiB) * (2 * kMiB);
    std::vector<unsigned char> resident((huge - used) / page);
    ASSERT_EQ(mincore(block.data + used, huge - used, resident.data()), 0);
    std::size_t held = 0;
    for (unsigned char r : resident) held += r & 1;
    EXPECT_EQ(held, 0u);
    const std::string flags = mappingFlags(block.data + used);
    if (!flags.empty()) {
      EXPECT_NE((flags + " ").find(" nh "), std::string::npos) << flags;
    }
    sys::unmapBlock(block);
  }
}

// The mapping refused: no block, the error said, errno as it was. A hint
// refused (the huge pages, the backing, the pages given back, the huge
// page no longer offered): the same zero, writable block.
TEST(MappedBlockTest,
     ARefusedMappingGivesNoBlockAndARefusedHintChangesNothing) {
  sys::faults::FaultInjector injector;
  injector.arm(sys::faults::Call::memory, 1, sys::faults::Fault::ioError);
  errno = 4321;
  sys::MappedBlock refused = sys::mapBlock(3 * kMiB + 1);
  EXPECT_TRUE(injector.fired());
  EXPECT_EQ(refused.data, nullptr);
  EXPECT_EQ(refused.base, nullptr);
  EXPECT_NE(sys::getLastError(), 0u);
  EXPECT_EQ(errno, 4321);
  sys::unmapBlock(refused);  // nothing to release

  for (std::uint64_t k : {2, 3, 4, 5}) {
    SCOPED_TRACE(k);
    injector.arm(sys::faults::Call::memory, k, sys::faults::Fault::ioError);
    sys::MappedBlock block = sys::mapBlock(3 * kMiB + 1);
    EXPECT_TRUE(injector.fired());
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(errno, 4321);
    EXPECT_EQ(block.data[0], 0);
    EXPECT_EQ(block.data[3 * kMiB], 0);
    expectWritable(block.data, block.size);
    sys::unmapBlock(block);
  }
}

TEST(MappedBlockTest, RejectsSizesItCannotMap) {
  for (const std::size_t size : {std::size_t{0}, SIZE_MAX, SIZE_MAX - kMiB}) {
    SCOPED_TRACE(size);
    const sys::MappedBlock block = sys::mapBlock(size);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidParameter);
  }
}

// A block grows and shrinks where it lies, as far as its mapping reaches:
// every size it takes is writable to its last byte, the pages it gives up
// hold no memory, and a size past the mapping leaves it as it was.
TEST(MappedBlockTest, ResizesWithinItsMapping) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  sys::MappedBlock block = sys::mapBlock(kMiB);
  ASSERT_NE(block.data, nullptr);
  std::uint8_t* const data = block.data;
  const std::size_t room = reinterpret_cast<std::uintptr_t>(block.base) +
                           block.span -
                           reinterpret_cast<std::uintptr_t>(block.data);
  ASSERT_GE(room, 2 * kMiB);
  for (const std::size_t size :
       {kMiB + 20000, kMiB / 2, room, std::size_t{1}, room - 1, 3 * kMiB / 2}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(sys::resizeBlock(block, size));
    EXPECT_EQ(block.data, data);
    EXPECT_EQ(block.size, size);
    expectWritable(block.data, size);
  }
  // 1.5 MiB held: the pages after them were given back.
  const std::size_t used = 3 * kMiB / 2;
  std::vector<unsigned char> resident((room - used) / page);
  ASSERT_EQ(mincore(data + used, room - used, resident.data()), 0);
  std::size_t held = 0;
  for (unsigned char r : resident) held += r & 1;
  EXPECT_EQ(held, 0u);

  for (const std::size_t size : {room + 1, std::size_t{0}}) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(sys::resizeBlock(block, size));
    EXPECT_EQ(block.size, used);
  }
  sys::unmapBlock(block);

  sys::MappedBlock none;
  EXPECT_FALSE(sys::resizeBlock(none, 10));
  sys::unmapBlock(none);
}

#endif

}  // namespace
}  // namespace kiv
