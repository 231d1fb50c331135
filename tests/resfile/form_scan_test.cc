// SPDX-License-Identifier: MIT
// The scan that finds the zero units between a plural message's forms,
// and the remainder that picks a hash's chain: both replace a plain loop or a
// division with word-at-a-time arithmetic, so both are checked against
// the plain computation over every case that can differ.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resfile/chain_modulus.h"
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
