// SPDX-License-Identifier: MIT
// prefaultMemory: a request to back pages now, which must leave every byte
// as it was and tell whether the system took it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/testing/fault_injection.h"

namespace kiv {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// A new block whose every 97th byte holds a mark (the rest is never
// written before the request, as in a block that a read is about to fill).
std::unique_ptr<std::uint8_t[]> markedBlock() {
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]);
  for (std::size_t i = 0; i < kBlock; i += 97)
    block[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return block;
}

bool marksKept(const std::uint8_t* block) {
  for (std::size_t i = 0; i < kBlock; i += 97)
    if (block[i] != static_cast<std::uint8_t>(i * 31 + 7)) return false;
  return true;
}

// Ranges of every shape: whole pages, neither end on a page, less than a
// page, empty, null. Whatever the answer, the bytes stay, the block stays
// writable, and a refusal says why.
TEST(MemoryHintTest, KeepsTheContentsAndTellsTheAnswer) {
  const auto block = markedBlock();
  std::uint8_t* p = block.get();
  const struct {
    void* begin;
    std::size_t size;
  } cases[] = {
      {p, kBlock},     {p + 1, kBlock - 3}, {p + 4097, 100},
      {p + 100, 0},    {nullptr, 0},        {nullptr, 4096},
      {p + kBlock / 2, kBlock / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset " << (c.begin ? static_cast<std::uint8_t*>(c.begin) - p : -1)
                 << " size " << c.size);
    errno = 12345;
    const bool ok = sys::prefaultMemory(c.begin, c.size);
    EXPECT_EQ(errno, 12345) << "the request changed errno";
    if (ok) {
      EXPECT_EQ(sys::getLastError(), 0u);
    } else {
      EXPECT_NE(sys::getLastError(), 0u);
    }
#if defined(__linux__)
    // Linux takes the request (5.14 on); nothing to do is no refusal.
    EXPECT_TRUE(ok);
#elif defined(_WIN32)
    EXPECT_FALSE(ok);
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidFunction);
#endif
    EXPECT_TRUE(marksKept(p));
  }
  for (std::size_t i = 0; i < kBlock; ++i) p[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < kBlock; i += 4093)
    EXPECT_EQ(p[i], static_cast<std::uint8_t>(i));
}

#ifndef _WIN32
// The request goes through the call table: a refusal there is reported,
// with the bytes kept.
TEST(MemoryHintTest, ARefusedRequestIsReported) {
  const auto block = markedBlock();
  sys::faults::FaultInjector injector;
  injector.arm(sys::faults::Call::memory, 1, sys::faults::Fault::ioError);
  EXPECT_FALSE(sys::prefaultMemory(block.get(), kBlock));
  EXPECT_TRUE(injector.fired());
  EXPECT_EQ(sys::getLastError(), sys::kErrorIoDevice);
  EXPECT_TRUE(marksKept(block.get()));
  // A range without a whole page asks for nothing.
  EXPECT_TRUE(sys::prefaultMemory(block.get() + 1, 10));
  EXPECT_EQ(injector.count(sys::faults::Call::memory), 1u);
}
#endif

}  // namespace
}  // namespace kiv
