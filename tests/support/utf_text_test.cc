// SPDX-License-Identifier: MIT
// The test support's UTF-8 conversion, which the tool tests and the
// benchmarks compare gettext's answers through.
#include "support/utf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::test {
namespace {

// One, two, three and four bytes a character, both ways.
TEST(UtfText, RoundTripsText) {
  const std::u16string text = u"File Gr\u00f6\u00dfe \u20ac \U0001F600";
  const std::string utf8 =
      "File Gr\xc3\xb6\xc3\x9f"
      "e \xe2\x82\xac \xf0\x9f\x98\x80";
  EXPECT_EQ(toUtf8(text), utf8);
  EXPECT_EQ(fromUtf8(utf8), text);
  EXPECT_EQ(toUtf8(std::u16string()), "");
  EXPECT_EQ(fromUtf8(""), u"");
}

// What is not text becomes U+FFFD, the rest stays.
TEST(UtfText, ReplacesWhatIsNotText) {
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
