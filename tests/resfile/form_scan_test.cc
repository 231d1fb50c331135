// SPDX-License-Identifier: MIT
// The scan that decides which local strings get a form index, and the
// remainder that picks a hash's chain: both replace a plain loop or a
// division with word-at-a-time arithmetic, so both are checked against
// the plain computation over every case that can differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resfile/chain_modulus.h"
#include "resfile/plural_forms.h"

namespace kiv {
namespace {

// Every length from 1 to 40 units (below, at and above the block sizes of
// four and eight units) and every position of a single zero unit, each
// text placed at an odd unit offset inside guard units that are zero, so
// that a scan reading one unit outside its range would find a zero there.
TEST(FormScan, FindsAZeroAtEveryPositionAndNoneOutsideTheText) {
  for (std::uint32_t length = 1; length <= 40; ++length) {
    std::vector<WChar> buffer(length + 16, 0);
    WChar* text = buffer.data() + 7;
    for (std::uint32_t i = 0; i < length; ++i) {
      text[i] = static_cast<WChar>(0x0100 + i);  // no zero byte either
    }
    std::vector<std::uint32_t> index;
    EXPECT_FALSE(appendFormIndex(text, length, index)) << length;
    EXPECT_TRUE(index.empty());
    for (std::uint32_t zero = 0; zero < length; ++zero) {
      const WChar kept = text[zero];
      text[zero] = 0;
      index.clear();
      ASSERT_TRUE(appendFormIndex(text, length, index))
          << "length " << length << ", zero at " << zero;
      ASSERT_EQ(index.size(), 2u);
      EXPECT_EQ(index[0], 2u);
      EXPECT_EQ(index[1], zero + 1);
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
      std::vector<std::uint32_t> index;
      EXPECT_FALSE(appendFormIndex(text.data(), length, index))
          << "length " << length << ", unit " << unit;
    }
  }
}

TEST(FormScan, CountsEveryZeroOfAText) {
  // Zeros at both ends and side by side: four forms, two of them empty.
  const WChar text[] = {0, u'a', u'b', 0, 0, u'c', u'd', u'e', u'f', u'g'};
  std::vector<std::uint32_t> index;
  ASSERT_TRUE(appendFormIndex(text, 10, index));
  EXPECT_EQ(index, (std::vector<std::uint32_t>{4, 1, 4, 5}));
}

TEST(ChainModulus, EqualsTheRemainder) {
  const std::uint32_t divisors[] = {2,           3,           7,
                                    1000,        1024,        1000u << 7,
                                    1000u << 20, 0x7FFFFFFFu, 0x80000000u,
                                    4194304000u, 0xFFFFFFFFu};
  std::vector<std::uint32_t> values = {0u,          1u,          0xFFFFFFFFu,
                                       0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu};
  std::uint32_t x = 0x12345678u;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1664525u + 1013904223u;
    values.push_back(x);
  }
  for (std::uint32_t d : divisors) {
    const ChainModulus m(d);
    EXPECT_EQ(m.divisor(), d);
    // Around every multiple that the quotient estimate can miss.
    for (std::uint32_t q : {1u, 2u, 3u, 0xFFFFFFFFu / d}) {
      for (std::uint32_t off : {0u, 1u, d - 1}) {
        const std::uint64_t v = std::uint64_t{q} * d + off;
        if (v <= 0xFFFFFFFFu) values.push_back(static_cast<std::uint32_t>(v));
      }
    }
    for (std::uint32_t v : values) {
      ASSERT_EQ(m.of(v), v % d) << v << " % " << d;
    }
  }
}

}  // namespace
}  // namespace kiv
