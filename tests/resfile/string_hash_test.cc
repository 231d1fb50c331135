// SPDX-License-Identifier: MIT
#include "resfile/string_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/colliding_ids.h"

namespace kiv {
namespace {

// The hash reads a text up to its first zero unit, four units at a time:
// lengths on both sides of a group's end, and zero units inside, give the
// length and the hash of the text before the zero.
TEST(StringHashTest, EndsAtTheFirstZeroUnit) {
  const std::u16string text = u"menu.file.open";
  for (std::size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    const std::u16string head = text.substr(0, n);
    std::size_t length = 99;
    const std::uint32_t h = hashStringLength(head.c_str(), &length);
    EXPECT_EQ(length, n);
    std::u16string withZero = head;
    withZero.push_back(0);
    withZero += u"tail";
    EXPECT_EQ(hashStringLength(withZero.c_str(), &length), h);
    EXPECT_EQ(length, n);
  }
  std::size_t length = 99;
  EXPECT_EQ(hashStringLength(nullptr, &length), hashString(u""));
  EXPECT_EQ(length, 0u);
}

// The hash of a text of known length answers what the scanning hash
// answers: every length around the ends of groups and of pairs of groups
// (one per lane), a zero unit inside at every place (the text ends there),
// and units with the high bit set (the zero test must not take them for
// zeros).
TEST(StringHashTest, KnownLengthMatchesTheScan) {
  for (std::size_t units = 0; units <= 21; ++units) {
    for (std::size_t zeroAt = 0; zeroAt <= units; ++zeroAt) {
      SCOPED_TRACE(::testing::Message() << units << " " << zeroAt);
      std::u16string text;
      for (std::size_t i = 0; i < units; ++i) {
        text.push_back(static_cast<char16_t>(i % 3 == 0   ? 0x8000 + i
                                             : i % 3 == 1 ? 0xFFFF
                                                          : u'a' + i));
      }
      if (zeroAt < units) text[zeroAt] = 0;
      std::size_t length;
      EXPECT_EQ(hashStringUnits(text.c_str(), units),
                hashStringLength(text.c_str(), &length));
      EXPECT_EQ(length, zeroAt);
    }
  }
}

// Every unit counts with its whole value and its place: one unit changed
// anywhere in a text, or a text one unit longer, gives another hash.
TEST(StringHashTest, EveryUnitAndTheLengthCount) {
  const std::u16string base = u"section12.item34.label";
  const std::uint32_t h = hashString(base.c_str());
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (char16_t delta : {char16_t{1}, char16_t{0x100}, char16_t{0x8000}}) {
      std::u16string changed = base;
      changed[i] = static_cast<char16_t>(changed[i] ^ delta);
      EXPECT_NE(hashString(changed.c_str()), h) << i << " " << delta;
    }
  }
  EXPECT_NE(hashString(u"a"), hashString(u"aa"));
  EXPECT_NE(hashString(u"abcd"), hashString(u"abcda"));
  EXPECT_NE(hashString(u"\uFFFF"), hashString(u"\u00FF"));
}

// Ids as applications name them spread over the table's chains: at the
// load factor the table grows at, no chain comes near the length that is
// sorted as hostile.
// Where a group stands counts, not only what it holds: two groups swapped,
// in the same lane or in the other one, give another hash.
TEST(StringHashTest, TheOrderOfGroupsCounts) {
  const std::u16string groups[] = {u"abcd", u"efgh", u"ijkl", u"mnop", u"qrst"};
  for (std::size_t count : {2, 3, 5}) {
    std::u16string text;
    for (std::size_t g = 0; g < count; ++g) text += groups[g];
    const std::uint32_t h = hashString(text.c_str());
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = i + 1; j < count; ++j) {
        std::u16string swapped = text;
        swapped.replace(4 * i, 4, groups[j]);
        swapped.replace(4 * j, 4, groups[i]);
        EXPECT_NE(hashString(swapped.c_str()), h) << count << ": " << i << j;
        EXPECT_EQ(hashStringUnits(swapped.c_str(), swapped.size()),
                  hashString(swapped.c_str()));
      }
    }
  }
}

TEST(StringHashTest, OrdinaryIdsSpreadOverTheChains) {
  for (std::uint32_t chains : {1000u, 128000u}) {
    SCOPED_TRACE(chains);
    const std::uint32_t ids = chains * 4 / 5;
    std::vector<std::uint32_t> length(chains, 0);
    for (std::uint32_t i = 0; i < ids; ++i) {
      const std::string s = "section" + std::to_string(i / 100) + ".item" +
                            std::to_string(i % 100) + ".label";
      const std::u16string id(s.begin(), s.end());
      ++length[hashString(id.c_str()) % chains];
    }
    EXPECT_LE(*std::max_element(length.begin(), length.end()), 10u);
  }
}

TEST(StringHashTest, CraftedIdsShareOneHash) {
  const std::vector<std::u16string> ids = test::collidingIds(10);
  ASSERT_EQ(ids.size(), 1024u);
  EXPECT_EQ(std::set<std::u16string>(ids.begin(), ids.end()).size(),
            ids.size());
  for (const std::u16string& id : ids) {
    ASSERT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find(u'\0'), std::u16string::npos);
    EXPECT_EQ(hashString(id.c_str()), hashString(ids[0].c_str()));
  }
}

}  // namespace
}  // namespace kiv
