// SPDX-License-Identifier: MIT
#include "resfile/string_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv {
namespace {

TEST(StringHashTest, KnownValues) {
  struct Case {
    const char16_t* text;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {nullptr, 0},
      {u"", 0},
      {u"a", 97},
      {u"abc", 0x0001AFFAu},
      // Needs the arithmetic right shift; a logical one gives 0x732BDD6F.
      {u"menu.file.open", 0xF924DD6Fu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hashString(c.text), c.hash);
  }
}

TEST(StringHashTest, StopsAtFirstZeroAndUsesWholeUnits) {
  const char16_t withZero[] = {u'a', u'b', u'c', 0, u'x', 0};
  EXPECT_EQ(hashString(withZero), hashString(u"abc"));
  // Units above 0xFF count with their whole value.
  EXPECT_NE(hashString(u"\u0161"), hashString(u"\u0061"));
  EXPECT_EQ(hashString(u"\uFFFF"), 0xFFFFu);
}

TEST(StringHashTest, ChainOfWithThousandBuckets) {
  EXPECT_EQ(hashString(u"abc") % 1000, 586u);
  EXPECT_EQ(hashString(u"menu.file.open") % 1000, 767u);
}

// The batch hash answers what the plain hash answers for every text, in
// every position of a batch: texts of mixed lengths (so that lanes finish
// and restart at different times), empty texts, zero units inside a text,
// and batches smaller than, equal to and larger than the lanes in flight.
TEST(StringHashTest, BatchMatchesOneAtATime) {
  std::vector<std::u16string> pool;
  for (int i = 0; i < 200; ++i) {
    std::u16string s;
    const int length = (i * 37) % 151;  // 0 ... 150 units
    for (int j = 0; j < length; ++j) {
      s.push_back(static_cast<char16_t>(0x20 + (i * 131 + j * 17) % 0xFFDF));
    }
    if (i % 23 == 5 && length > 3) s[static_cast<std::size_t>(length / 2)] = 0;
    pool.push_back(s);
  }
  pool.push_back(std::u16string(1000, u'\xFFFF'));
  pool.push_back(std::u16string(u"x\0", 2));
  const std::size_t sizes[] = {0, 1, 3, 4, 5, 8, 33, pool.size()};
  for (std::size_t n : sizes) {
    SCOPED_TRACE(n);
    std::vector<const WChar*> texts;
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i < n; ++i) {
      // Rotate so that each size sees other texts in each lane.
      const std::u16string& s = pool[(i + n) % pool.size()];
      texts.push_back(s.c_str());
      units.push_back(static_cast<std::uint32_t>(s.size()));
    }
    std::vector<std::uint32_t> hashes(n + 1, 0xAAAAAAAAu), lengths(n + 1, 7);
    hashStringBatch(texts.data(), units.data(), n, hashes.data(),
                    lengths.data());
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t length;
      EXPECT_EQ(hashes[i], hashStringLength(texts[i], &length)) << i;
      EXPECT_EQ(lengths[i], length) << i;
    }
    // Nothing is written past the batch.
    EXPECT_EQ(hashes[n], 0xAAAAAAAAu);
    EXPECT_EQ(lengths[n], 7u);
  }
}

}  // namespace
}  // namespace kiv
