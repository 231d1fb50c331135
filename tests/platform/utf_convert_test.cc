// SPDX-License-Identifier: MIT
#include "platform/utf_convert.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::sys {
namespace {

struct WellFormedCase {
  const char* label;
  std::u16string utf16;
  std::string utf8;
};

// Well-formed text converts both ways without loss.
TEST(UtfConvert, WellFormedRoundTrip) {
  const WellFormedCase cases[] = {
      {"empty", u"", ""},
      {"ascii", u"abc.kivLang", "abc.kivLang"},
      {"two-byte", u"\u00E9\u00FC", "\xC3\xA9\xC3\xBC"},
      {"last two-byte", u"\u07FF", "\xDF\xBF"},
      {"first three-byte", u"\u0800", "\xE0\xA0\x80"},
      {"euro", u"\u20AC", "\xE2\x82\xAC"},
      {"last BMP", u"\uFFFF", "\xEF\xBF\xBF"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"first supplementary", u"\U00010000", "\xF0\x90\x80\x80"},
      {"last code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"mixed", u"a\U0001F600b\u00E9",
       "a\xF0\x9F\x98\x80"
       "b\xC3\xA9"},
      {"embedded zero", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_TRUE(isValidUtf8(c.utf8));
  }
}

// Surrogates without their partner cannot be encoded: each becomes U+FFFD
// and the text around it survives.
TEST(UtfConvert, UnpairedSurrogatesBecomeReplacement) {
  const WellFormedCase cases[] = {
      {"lone high at end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"lone low", u"\xDE00z", "\xEF\xBF\xBDz"},
      {"high then ascii", u"\xD83Dx", "\xEF\xBF\xBDx"},
      {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two highs then low", u"\xD83D\xD83D\xDE00",
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
  }
}

struct IllFormedCase {
  const char* label;
  std::string utf8;
  std::u16string utf16;
};

// One U+FFFD per maximal ill-formed subpart; decoding resumes at the byte
// that broke the sequence, so no valid character after it is swallowed.
TEST(UtfConvert, IllFormedUtf8BecomesReplacement) {
  const IllFormedCase cases[] = {
      {"stray continuation", "\x80", u"\uFFFD"},
      {"two stray continuations", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"truncated two-byte at end", "a\xC3", u"a\uFFFD"},
      {"truncated three-byte", "\xE2\x82z", u"\uFFFDz"},
      {"truncated four-byte", "\xF0\x9F\x98", u"\uFFFD"},
      {"lead then ascii",
       "\xC3"
       "A",
       u"\uFFFDA"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead FF",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"invalid lead F5", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"broken then valid", "\xE2\xC3\xA9", u"\uFFFD\u00E9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_FALSE(isValidUtf8(c.utf8));
  }
}

struct FileNameCase {
  const char* label;
  std::string bytes;
  std::u16string units;
};

// A file name keeps every byte: each byte outside well-formed UTF-8 stands
// as U+DC80 + byte and converts back to itself, so a listed name opens again.
TEST(UtfConvert, FileNamesKeepEveryByte) {
  const FileNameCase cases[] = {
      {"ASCII only", "coreutils_de.kivLang", u"coreutils_de.kivLang"},
      {"empty", "", u""},
      {"long ASCII run, then a bad byte", "coreutils_\xFF.kivLang",
       u"coreutils_\xDCFF.kivLang"},
      // The ASCII run is tested eight bytes at a time: a bad byte in the
      // last place of such a group, and one after the last whole group.
      {"bad byte closing a group", "abcdefg\xFF", u"abcdefg\xDCFF"},
      {"bad byte after the groups", "abcdefghij\xFF", u"abcdefghij\xDCFF"},
      {"well-formed", "a_\xC3\xBC.kivLang", u"a_\u00FC.kivLang"},
      {"latin-1 byte", "a_\xFC.kivLang", u"a_\xDCFC.kivLang"},
      {"stray continuation", "\x80x\xBF", u"\xDC80x\xDCBF"},
      {"truncated two-byte at end", "a\xC3", u"a\xDCC3"},
      {"truncated three-byte", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"truncated four-byte", "\xF0\x9F\x98", u"\xDCF0\xDC9F\xDC98"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"encoded escape", "\xED\xB3\xBC", u"\xDCED\xDCB3\xDCBC"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"FE and FF", "\xFE\xFF", u"\xDCFE\xDCFF"},
      {"broken then valid", "\xE2\xC3\xA9", u"\xDCE2\u00E9"},
      {"supplementary beside a bad byte", "\xF0\x9F\x98\x80\xFF",
       u"\U0001F600\xDCFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fileNameToUtf16(c.bytes), c.units);
    // The appending form keeps what the block held before.
    WString block = u"dir/";
    appendFileNameAsUtf16(block, c.bytes);
    EXPECT_EQ(block, u"dir/" + c.units);
    // The bytes replace whatever the output held.
    std::string back = "stale bytes";
    ASSERT_TRUE(fileNameFromUtf16(c.units, back));
    EXPECT_EQ(back, c.bytes);
  }
}

// A UTF-16 name that no byte string lists as is refused, never guessed.
TEST(UtfConvert, FileNamesThatNoSystemNameGivesAreRefused) {
  const struct {
    const char* label;
    std::u16string units;
  } cases[] = {
      {"lone high surrogate", u"a\xD800"},
      {"lone high surrogate at the start",
       u"\xDBFF"
       u"b"},
      {"low surrogate below the escapes", u"\xDC00"},
      {"escape of an ASCII byte", u"\xDC7F"},
      {"low surrogate above the escapes", u"\xDD00"},
      {"last low surrogate", u"\xDFFF"},
      {"escapes forming a well-formed sequence", u"\xDCC3\xDCBC"},
      {"the same after an ASCII run", u"coreutils_\xDCC3\xDCBC.kivLang"},
      {"lone surrogate after an ASCII run", u"coreutils_\xD800"},
      {"escape completing a sequence", u"\xDCE2\xDC82\xDCAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bytes;
    EXPECT_FALSE(fileNameFromUtf16(c.units, bytes));
  }
}

}  // namespace
}  // namespace kiv::sys
