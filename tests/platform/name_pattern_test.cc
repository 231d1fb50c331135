// SPDX-License-Identifier: MIT
#include "platform/name_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kiv::sys {
namespace {

struct MatchCase {
  const char16_t* pattern;
  const char16_t* name;
  bool matches;
};

TEST(NamePattern, Matches) {
  const MatchCase cases[] = {
      // "*" takes any run, the empty one too.
      {u"*", u"anything", true},
      {u"*", u"", true},
      {u"*.kivLang", u"de.kivLang", true},
      {u"*.kivLang", u".kivLang", true},
      {u"app*.kivLang", u"app.kivLang", true},
      {u"app*.kivLang", u"app_de-ch.kivLang", true},
      {u"app*.kivLang", u"ap.kivLang", false},
      {u"app*.kivLang", u"app_de.kivLang.bak", false},
      {u"manual_de*.chm", u"manual_de-ch.chm", true},
      {u"manual_de*.chm", u"manual_en.chm", false},
      // Letters without regard to case, ASCII only.
      {u"*.kivLang", u"DE.KIVLANG", true},
      {u"APP*", u"application", true},
      {u"\u00E9*", u"\u00C9t\u00E9", false},
      {u"\u00E9*", u"\u00E9t\u00E9", true},
      // Backtracking: the star must give up units for a later literal.
      {u"*a*b", u"xaybzab", true},
      {u"*ab", u"aab", true},
      {u"*ab", u"abx", false},
      {u"a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {u"**x", u"x", true},
      // One star: the name must hold the prefix and the suffix apart.
      {u"a*a", u"a", false},
      {u"a*a", u"aa", true},
      {u"ab*ba", u"aba", false},
      {u"ab*ba", u"abba", true},
      {u"ab*", u"AB", true},
      {u"*Ba", u"xbA", true},
      {u"app_*.kivLang", u"APP_.KIVLANG", true},
      {u"app_*.kivLang", u"app_de.kivLangx", false},
      {u"app_*.kivLang", u"xapp_de.kivLang", false},
      {u"\u00E9*\u00E9", u"\u00E9t\u00C9", false},
      // "?" is one unit, never none.
      {u"?e.txt", u"de.txt", true},
      {u"?e.txt", u"e.txt", false},
      {u"d?", u"de", true},
      // After the last star: "?" and letters against the name's last units.
      {u"a*?c", u"abc", true},
      {u"a*?c", u"ac", false},
      {u"a*?", u"a", false},
      {u"*?E", u"xe", true},
      {u"*b?", u"abxb", false},
      // Without a wildcard the whole name must be equal.
      {u"de.kivLang", u"DE.kivlang", true},
      {u"de.kivLang", u"de.kivLan", false},
      {u"", u"", true},
      {u"", u"x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(
        std::string(c.pattern,
                    c.pattern + std::char_traits<char16_t>::length(c.pattern)) +
        " / " +
        std::string(c.name,
                    c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(matchesNamePattern(c.pattern, c.name), c.matches);
  }
}

TEST(NamePattern, ListingOrderFoldsLowerCaseOntoUpperCase) {
  // "_" (0x5F) lies between the capitals and the small letters: with a-z
  // folded onto A-Z it sorts after every letter of either case.
  std::vector<std::u16string> names = {u"b",  u"_x", u"B2",     u"a", u"A1",
                                       u"ab", u"Z",  u"\u00E9", u"[", u"a_"};
  std::sort(names.begin(), names.end(),
            [](const std::u16string& x, const std::u16string& y) {
              return compareListingOrder(x, y) < 0;
            });
  const std::vector<std::u16string> expected = {
      u"a", u"A1", u"ab", u"a_", u"b", u"B2", u"Z", u"[", u"_x", u"\u00E9"};
  EXPECT_EQ(names, expected);
}

// Names of one catalog share long runs; a difference anywhere in or after
// such a run, of case or of letter, still decides as in a short name.
TEST(NamePattern, ListingOrderOverLongSharedRuns) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    int expected;
  } cases[] = {
      {u"coreutils_de.kivLang", u"coreutils_de.kivLang", 0},
      {u"coreutils_da.kivLang", u"coreutils_de.kivLang", -1},
      {u"coreutils_de.kivLang", u"coreutils_da.kivLang", 1},
      // Case alone differs inside the first four units and after them.
      {u"COREutils_de", u"coreutils_da", 1},
      {u"coreutils_DA", u"coreutils_de", -1},
      {u"Coreutils_de", u"coreutils_de", -1},
      {u"coreutils_de", u"coreUtils_de", 1},
      // A letter against "_" after a run that differs only in case.
      {u"CoreUtils_de", u"coreutils__e", -1},
      // One name a leading part of the other, the shorter first.
      {u"coreutils_de", u"COREUTILS_DE-AT", -1},
      {u"coreutils_de-at", u"coreutils_de", 1},
      // The difference in the last unit of a four-unit block.
      {u"abcXefgh", u"abcYefgh", -1},
      {u"abcdefgX", u"abcdefgY", -1},
      {u"abcdefg\u00E9", u"abcdefgz", 1},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row++);
    const int got = compareListingOrder(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.expected);
    const int back = compareListingOrder(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.expected);
  }
}

TEST(NamePattern, ListingOrderIsTotal) {
  // Names that differ only in case still have a fixed order.
  EXPECT_NE(compareListingOrder(u"abc", u"ABC"), 0);
  EXPECT_EQ(compareListingOrder(u"abc", u"ABC"),
            -compareListingOrder(u"ABC", u"abc"));
  EXPECT_EQ(compareListingOrder(u"abc", u"abc"), 0);
  EXPECT_LT(compareListingOrder(u"ab", u"abc"), 0);
  EXPECT_GT(compareListingOrder(u"\xFFFF", u"\x7F"), 0);
}

}  // namespace
}  // namespace kiv::sys
