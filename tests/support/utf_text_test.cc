// SPDX-License-Identifier: MIT
// The test support's UTF-8 conversion, which the tool tests and the
// benchmarks compare gettext's answers through.
#include "support/utf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::test {
namespace {

TEST(UtfText, ConvertsAndReplacesWhatIsNotText) {
  const struct {
    const char* label;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"ascii", u"File", "File"},
      {"two and three bytes", u"Gr\u00f6\u00dfe \u20ac",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xe2\x82\xac"},
      {"supplementary", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(toUtf8(c.utf16), c.utf8);
    EXPECT_EQ(fromUtf8(c.utf8), c.utf16);
  }
  EXPECT_EQ(toUtf8(std::u16string(u"a\xD800z")), "a\xef\xbf\xbdz");
  EXPECT_EQ(toUtf8(std::u16string(u"\xDC00")), "\xef\xbf\xbd");
  EXPECT_EQ(fromUtf8("a\xff"
                     "z"),
            u"a\uFFFDz");
  EXPECT_EQ(fromUtf8("\xc3"), u"\uFFFD");
  EXPECT_EQ(toUtf8(static_cast<const kivChar*>(nullptr)), "(null)");
}

}  // namespace
}  // namespace kiv::test
