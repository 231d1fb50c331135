// SPDX-License-Identifier: MIT
// The scan that finds the zero units between a plural message's forms,
// checked against the plain loop it replaces over every case that can
// differ, and the multiplication that picks a hash's chain, checked for
// the properties the table relies on: every hash gets a chain below the
// count, the chains split the hashes evenly, in order.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resfile/chain_index.h"
#include "resfile/plural_forms.h"

namespace kiv {
namespace {

// Every length from 1 to 40 units (below, at and above the block sizes of
// four and eight units), every start and every position of a single zero
// unit, each text placed at an odd unit offset inside guard units that are
// zero, so that a scan reading one unit outside its range would find a
// zero there.
TEST(FormScan, FindsAZeroAtEveryPositionAndNoneOutsideTheText) {
  for (std::uint32_t length = 1; length <= 40; ++length) {
    std::vector<WChar> buffer(length + 16, 0);
    WChar* text = buffer.data() + 7;
    for (std::uint32_t i = 0; i < length; ++i) {
      text[i] = static_cast<WChar>(0x0100 + i);  // no zero byte either
    }
    for (std::uint32_t from = 0; from <= length; ++from) {
      EXPECT_EQ(findZeroUnit(text, from, length), length) << length;
    }
    EXPECT_FALSE(hasZeroUnit(text, length)) << length;
    EXPECT_EQ(formIn(text, length, 1), nullptr) << length;
    for (std::uint32_t zero = 0; zero < length; ++zero) {
      const WChar kept = text[zero];
      text[zero] = 0;
      for (std::uint32_t from = 0; from <= length; ++from) {
        ASSERT_EQ(findZeroUnit(text, from, length),
                  from <= zero ? zero : length)
            << "length " << length << ", zero at " << zero << ", from " << from;
      }
      EXPECT_TRUE(hasZeroUnit(text, length));
      EXPECT_EQ(formIn(text, length, 0), text);
      EXPECT_EQ(formIn(text, length, 1), text + zero + 1);
      EXPECT_EQ(formIn(text, length, 2), nullptr);
      text[zero] = kept;
    }
  }
}

// Units whose high or low byte alone is zero, and units next to zero in
// value (0x0001, 0xFFFF), are not zero units.
TEST(FormScan, UnitsWithAZeroByteAreNoZeroUnits) {
  const WChar kinds[] = {0x0001, 0x0100, 0x8000, 0x0080, 0xFFFF, 0x00FF};
  for (std::uint32_t length = 1; length <= 20; ++length) {
    for (WChar unit : kinds) {
      std::vector<WChar> text(length, unit);
      EXPECT_EQ(findZeroUnit(text.data(), 0, length), length)
          << "length " << length << ", unit " << unit;
    }
  }
}

TEST(FormScan, FindsEveryFormOfAText) {
  // Zeros at both ends and side by side: four forms, two of them empty.
  const WChar text[] = {0, u'a', u'b', 0, 0, u'c', u'd', u'e', u'f', u'g'};
  const std::ptrdiff_t starts[] = {0, 1, 4, 5};
  for (std::uint64_t k = 0; k < 4; ++k) {
    EXPECT_EQ(formIn(text, 10, k), text + starts[k]) << k;
  }
  EXPECT_EQ(formIn(text, 10, 4), nullptr);
  EXPECT_EQ(formIn(text, 10, ~std::uint64_t{0}), nullptr);
  EXPECT_EQ(formIn(nullptr, 0, 0), nullptr);
  EXPECT_FALSE(hasZeroUnit(nullptr, 0));
}

TEST(ChainIndex, SplitsTheHashesEvenlyInOrder) {
  const std::uint32_t counts[] = {1,           2,           3,
                                  7,           1000,        1024,
                                  1000u << 7,  1000u << 20, 0x7FFFFFFFu,
                                  0x80000000u, 4194304000u, 0xFFFFFFFFu};
  constexpr std::uint64_t kHashes = std::uint64_t{1} << 32;
  for (std::uint32_t d : counts) {
    SCOPED_TRACE(d);
    const ChainIndex chains(d);
    EXPECT_EQ(chains.chains(), d);
    EXPECT_EQ(chains.of(0), 0u);
    EXPECT_EQ(chains.of(0xFFFFFFFFu), d - 1);
    // Chain c starts at the first hash h with h * d >= c * 2^32; the hash
    // before it is in chain c - 1. Every chain holds floor(2^32 / d) or one
    // more hashes. Checked at the first chains, the last ones and a spread
    // of the others.
    std::vector<std::uint32_t> sample = {1, 2, d / 2, d - 2, d - 1};
    for (std::uint32_t k = 1; k < 64; ++k) {
      sample.push_back(static_cast<std::uint32_t>(std::uint64_t{d} * k / 64));
    }
    for (std::uint32_t c : sample) {
      if (c == 0 || c >= d) continue;
      const std::uint64_t first = (std::uint64_t{c} * kHashes + d - 1) / d;
      const std::uint64_t next = (std::uint64_t{c + 1} * kHashes + d - 1) / d;
      ASSERT_EQ(chains.of(static_cast<std::uint32_t>(first)), c) << c;
      ASSERT_EQ(chains.of(static_cast<std::uint32_t>(first - 1)), c - 1) << c;
      ASSERT_EQ(chains.of(static_cast<std::uint32_t>(next - 1)), c) << c;
      const std::uint64_t size = next - first;
      EXPECT_TRUE(size == kHashes / d || size == kHashes / d + 1) << c;
    }
  }
}

}  // namespace
}  // namespace kiv
