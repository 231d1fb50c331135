// SPDX-License-Identifier: MIT
#include "resfile/string_hash.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kiv
