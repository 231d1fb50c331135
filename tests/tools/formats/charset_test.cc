// SPDX-License-Identifier: MIT
// Text in a PO file's declared charset, turned into UTF-8.
#include "formats/charset.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/utf_text.h"

namespace kiv::tool {
namespace {

TEST(CharsetTest, ConvertsThroughIconv) {
  EXPECT_EQ(charsetOfContentType("text/plain; charset=ISO-8859-1"),
            "ISO-8859-1");
  EXPECT_EQ(charsetOfContentType("text/plain; CHARSET=koi8-r; x"), "koi8-r");
  EXPECT_EQ(charsetOfContentType("text/plain"), "");
  for (const char* c : {"UTF-8", "utf8", "ASCII", "us-ascii", "CHARSET", ""}) {
    EXPECT_TRUE(isUtf8Compatible(c)) << c;
  }
  EXPECT_FALSE(isUtf8Compatible("ISO-8859-1"));

  CharsetConverter latin1("ISO-8859-1");
  EXPECT_EQ(latin1.toUtf8("Gr\xf6\xdf"
                          "e"),
            "Größe");
  EXPECT_EQ(latin1.toUtf8(""), "");
  EXPECT_EQ(latin1.toUtf8(std::string(10000, '\xe9')).size(),
            20000u);  // several pieces
  CharsetConverter koi8("KOI8-R");
  EXPECT_EQ(koi8.toUtf8("\xf0\xd2\xc9\xd7\xc5\xd4"), "Привет");
#if !defined(_WIN32)
  // Multi-byte and stateful charsets: glibc's iconv (Windows' code pages
  // for them are not everywhere, Wine's included).
  CharsetConverter eucJp("EUC-JP");
  EXPECT_EQ(eucJp.toUtf8("\xc6\xfc\xcb\xdc"), "日本");
  EXPECT_THROW(eucJp.toUtf8("\xc6"), std::invalid_argument);  // cut short
#endif
  CharsetConverter utf8("UTF-8");
  EXPECT_THROW(utf8.toUtf8("\xff"), std::invalid_argument);
  EXPECT_THROW(CharsetConverter("NO-SUCH-SET"), std::invalid_argument);
  // Names iconv would take for the locale's own charset are no names.
  for (const char* bad : {"", "\x01\x02", "UTF 8", "ISO-8859-1;x"}) {
    EXPECT_THROW(CharsetConverter{bad}, std::invalid_argument) << bad;
  }
#if !defined(_WIN32)
  // Stateful: each string starts in the initial shift state.
  CharsetConverter iso2022("ISO-2022-JP");
  EXPECT_EQ(iso2022.toUtf8("\x1b$BF|\x1b(B"), "日");
  EXPECT_EQ(iso2022.toUtf8("a"), "a");
#endif
}

}  // namespace
}  // namespace kiv::tool
