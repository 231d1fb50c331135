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
      // "?" is one unit, never none.
      {u"?e.txt", u"de.txt", true},
      {u"?e.txt", u"e.txt", false},
      {u"d?", u"de", true},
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
