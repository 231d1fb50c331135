// SPDX-License-Identifier: MIT
// PayloadBlock: where a payload's bytes go, and when a block serves again.
#include "resfile/payload_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/testing/fault_injection.h"

namespace kiv {
namespace {

constexpr std::size_t kMapped = PayloadBlock::kMappedSize;

void fill(const PayloadBlock& block) {
  for (std::size_t i = 0; i < block.size(); i += 4093)
    block.data()[i] = static_cast<std::uint8_t>(i);
  block.data()[block.size() - 1] = 0x5A;
}

#ifdef _WIN32
constexpr bool kMaps = false;  // see sys::mapBlock
#else
constexpr bool kMaps = true;
#endif

// Small blocks from the heap, large ones mapped; an empty payload still
// has a byte.
TEST(PayloadBlockTest, TakesItsMemoryByItsSize) {
  const struct {
    std::size_t size;
    bool mapped;
  } cases[] = {{0, false},         {1, false},
               {64 * 1024, false}, {kMapped - 1, false},
               {kMapped, kMaps},   {3 * kMapped + 17, kMaps}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    PayloadBlock block = PayloadBlock::allocate(c.size, PayloadBlock());
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.size(), c.size == 0 ? 1 : c.size);
    EXPECT_EQ(block.mapped(), c.mapped);
    fill(block);
  }
}

// A mapped spare serves a large payload that its mapping can hold, smaller
// or a little larger; it does not serve a small payload (the heap does), nor
// one larger than its mapping. A block moved away is empty.
TEST(PayloadBlockTest, AMappedSpareServesALargePayloadThatFits) {
  if (!kMaps) GTEST_SKIP() << "no mapped blocks here";
  PayloadBlock first = PayloadBlock::allocate(kMapped * 2, PayloadBlock());
  ASSERT_TRUE(first.mapped());
  std::uint8_t* const data = first.data();
  for (const std::size_t size :
       {kMapped * 2 - 3, kMapped, kMapped * 2 + 4096, kMapped * 3}) {
    SCOPED_TRACE(size);
    PayloadBlock again = PayloadBlock::allocate(size, std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(again.data(), data);
    EXPECT_EQ(again.size(), size);
    fill(again);
    first = std::move(again);
  }
  PayloadBlock small = PayloadBlock::allocate(1000, std::move(first));
  EXPECT_FALSE(small.mapped());
  EXPECT_EQ(small.size(), 1000u);

  PayloadBlock other = PayloadBlock::allocate(kMapped, PayloadBlock());
  PayloadBlock larger = PayloadBlock::allocate(64 * kMapped, std::move(other));
  EXPECT_TRUE(larger.mapped());
  EXPECT_EQ(larger.size(), 64 * kMapped);
  fill(larger);
}

// A heap spare is released, not reused: the heap serves its memory again
// by itself.
TEST(PayloadBlockTest, AHeapSpareIsReleased) {
  PayloadBlock heap = PayloadBlock::allocate(kMapped - 1, PayloadBlock());
  ASSERT_FALSE(heap.mapped());
  PayloadBlock next = PayloadBlock::allocate(kMapped - 2, std::move(heap));
  EXPECT_EQ(heap.data(), nullptr);
  EXPECT_EQ(next.size(), kMapped - 2);
  fill(next);
}

// The system refusing the mapping: the heap serves the same bytes.
TEST(PayloadBlockTest, ARefusedMappingFallsBackToTheHeap) {
  if (!kMaps) GTEST_SKIP() << "no mapped blocks here";
  sys::faults::FaultInjector injector;
  injector.arm(sys::faults::Call::memory, 1, sys::faults::Fault::ioError);
  PayloadBlock block = PayloadBlock::allocate(kMapped * 2, PayloadBlock());
  EXPECT_TRUE(injector.fired());
  EXPECT_FALSE(block.mapped());
  EXPECT_EQ(block.size(), kMapped * 2);
  fill(block);
}

}  // namespace
}  // namespace kiv
