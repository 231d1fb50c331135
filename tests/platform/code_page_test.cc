// SPDX-License-Identifier: MIT
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kiv {
namespace {

using sys::kCodePageUtf8;

struct Utf8Case {
  const char* label;
  std::u16string wide;
  std::string bytes;
};

// Text both systems convert the same way under CP_UTF8 (and, on POSIX,
// under CP_ACP, which is UTF-8 there).
const Utf8Case kUtf8Cases[] = {
    {"empty", u"", ""},
    {"ascii", u"de-ch.kivLang", "de-ch.kivLang"},
    {"latin-1", u"Gr\u00FC\u00DFe",
     "Gr\xC3\xBC\xC3\x9F"
     "e"},
    {"euro", u"\u20AC", "\xE2\x82\xAC"},
    {"surrogate pair", u"x\U0001F600", "x\xF0\x9F\x98\x80"},
};

// The two-call sequence the library uses: a size query (terminator
// counted), then the conversion into exactly that much room.
TEST(CodePage, WideToUtf8SizeQueryThenConvert) {
  for (const auto& c : kUtf8Cases) {
    SCOPED_TRACE(c.label);
    const int needed = sys::wideCharToMultiByte(kCodePageUtf8, 0,
                                                c.wide.c_str(), -1, nullptr, 0);
    ASSERT_EQ(needed, static_cast<int>(c.bytes.size()) + 1);
    std::vector<char> out(static_cast<std::size_t>(needed) + 4, 'X');
    EXPECT_EQ(sys::wideCharToMultiByte(kCodePageUtf8, 0, c.wide.c_str(), -1,
                                       out.data(), needed),
              needed);
    EXPECT_EQ(std::string(out.data()), c.bytes);
    EXPECT_EQ(out[static_cast<std::size_t>(needed)], 'X');  // nothing beyond
  }
}

TEST(CodePage, Utf8ToWideSizeQueryThenConvert) {
  for (const auto& c : kUtf8Cases) {
    SCOPED_TRACE(c.label);
    const int needed = sys::multiByteToWideChar(
        kCodePageUtf8, 0, c.bytes.c_str(), -1, nullptr, 0);
    ASSERT_EQ(needed, static_cast<int>(c.wide.size()) + 1);
    std::vector<WChar> out(static_cast<std::size_t>(needed) + 4, u'X');
    EXPECT_EQ(sys::multiByteToWideChar(kCodePageUtf8, 0, c.bytes.c_str(), -1,
                                       out.data(), needed),
              needed);
    EXPECT_EQ(std::u16string(out.data()), c.wide);
    EXPECT_EQ(out[static_cast<std::size_t>(needed)], u'X');
  }
}

// A buffer one unit short fails as a whole, with the Win32 reason.
TEST(CodePage, BufferTooSmallFails) {
  const std::u16string wide = u"x\U0001F600";  // 6 bytes with the terminator
  char bytes[5];
  sys::setLastError(0);
  EXPECT_EQ(sys::wideCharToMultiByte(kCodePageUtf8, 0, wide.c_str(), -1, bytes,
                                     sizeof bytes),
            0);
  EXPECT_EQ(sys::getLastError(), sys::kErrorInsufficientBuffer);

  WChar units[3];  // needs 4 with the terminator
  sys::setLastError(0);
  EXPECT_EQ(sys::multiByteToWideChar(kCodePageUtf8, 0, "x\xF0\x9F\x98\x80", -1,
                                     units, 3),
            0);
  EXPECT_EQ(sys::getLastError(), sys::kErrorInsufficientBuffer);
}

// With an explicit length the terminator is not part of the source, and
// the answer does not count one.
TEST(CodePage, ExplicitLengthConvertsNoTerminator) {
  char bytes[8] = {};
  EXPECT_EQ(sys::wideCharToMultiByte(kCodePageUtf8, 0, u"\u00E9z", 1, bytes, 8),
            2);
  EXPECT_EQ(std::string(bytes, 2), "\xC3\xA9");
  WChar units[8] = {};
  EXPECT_EQ(sys::multiByteToWideChar(kCodePageUtf8, 0, "abc", 2, units, 8), 2);
  EXPECT_EQ(std::u16string(units, 2), u"ab");
}

// Damaged input is replaced by U+FFFD rather than dropped or refused.
TEST(CodePage, DamagedInputIsReplaced) {
  char bytes[16] = {};
  EXPECT_EQ(sys::wideCharToMultiByte(kCodePageUtf8, 0,
                                     u"a\xD800"
                                     u"b",
                                     -1, bytes, sizeof bytes),
            6);
  EXPECT_EQ(std::string(bytes),
            "a\xEF\xBF\xBD"
            "b");
  WChar units[16] = {};
  EXPECT_EQ(sys::multiByteToWideChar(kCodePageUtf8, 0,
                                     "a\xFF"
                                     "b",
                                     -1, units, 16),
            4);
  EXPECT_EQ(std::u16string(units), u"a\uFFFDb");
}

#ifndef _WIN32
// The "ANSI" code page of the stand-in is UTF-8.
TEST(CodePage, AnsiCodePageIsUtf8OnPosix) {
  for (const auto& c : kUtf8Cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(wideToAnsi(c.wide.c_str()), c.bytes);
    EXPECT_EQ(ansiToWide(c.bytes.c_str()), c.wide);
  }
}

TEST(CodePage, RefusedArgumentsFailWithoutThrowing) {
  char bytes[4];
  EXPECT_EQ(sys::wideCharToMultiByte(1252, 0, u"a", -1, bytes, 4), 0);
  EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidParameter);
  EXPECT_EQ(sys::wideCharToMultiByte(sys::kCodePageAnsi, 0, u"a", 0, bytes, 4),
            0);
  EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidParameter);
  EXPECT_EQ(
      sys::multiByteToWideChar(sys::kCodePageAnsi, 1, "a", -1, nullptr, 0), 0);
  EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidParameter);
}
#endif

// Text every ANSI code page of interest holds round-trips.
TEST(CodePage, AnsiRoundTrip) {
  for (const std::u16string text : {u"", u"app_de-ch.kivLang", u"caf\u00E9"}) {
    EXPECT_EQ(ansiToWide(wideToAnsi(text.c_str()).c_str()), text);
  }
}

TEST(CodePage, WideToBytesKeepsLowByte) {
  EXPECT_EQ(wideToBytes(u""), "");
  EXPECT_EQ(wideToBytes(u"en"), "en");
  // 0x0141 keeps 0x41 ("A"); 0x00FC stays 0xFC.
  EXPECT_EQ(wideToBytes(u"\u0141\u00FCz"), "A\xFCz");
}

TEST(CodePage, BytesToWideWidensUnsigned) {
  EXPECT_EQ(bytesToWide(""), u"");
  // ISO 8859-1 names keep their accented letters: 0xFC is u+00FC, not a
  // sign-extended 0xFFFC.
  EXPECT_EQ(bytesToWide("Volap\xFCk"), u"Volap\u00FCk");
  EXPECT_EQ(bytesToWide("\x80\xFF"), u"\u0080\u00FF");
}

TEST(CodePage, PlatformTestAnswersNT) {
  // Both the stand-in and every supported Windows are of the NT family.
  EXPECT_EQ(sys::getVersionPlatformId(), sys::kPlatformWin32NT);
  EXPECT_TRUE(isWindowsNT());
}

}  // namespace
}  // namespace kiv
