// SPDX-License-Identifier: MIT
// What the glibc table cannot show: the errors with their offsets, text of
// the other encoding, precision cut at a character's boundary, code points
// for %c, and what each length does to a value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/format.h"
#include "support/format_args.h"

namespace kiv::message {
namespace {

// Runs formatMessage on small hand-written patterns and compares the text, status code and offset
// with spelled-out expectations. The template run is the shared step: it formats into a fixed
// local buffer, hands the status back through a pointer and returns the text up to the terminator,
// so a test can check both after one call. Because it is generic over the unit, the same pattern
// can go through in UTF-8 and UTF-16. The tests about buffer size and counted length call
// formatMessage directly, since run drops the needed length.
template <typename Unit>
std::basic_string<Unit> run(const std::basic_string<Unit>& pattern,
                            const std::vector<FormatArg>& args,
                            FormatStatus* status) {
  // Left uninitialised, so the returned string relies on the engine writing a terminator on
  // failure as well as success. At most 255 units of text fit; a case with longer output would
  // come back cut.
  Unit buffer[256];
  std::size_t needed = 0;
  *status = formatMessage(Syntax::kPrintf, pattern.data(), pattern.size(),
                          args.data(), args.size(), buffer, 256, &needed);
  return buffer;
}

// Most errors point at the '%' that opens the bad conversion, so "%d %d" with one argument reports
// 3. A number that is too large points at its own first digit instead: 1 in "%2147483648$d", and 2
// in "%.99999999999d", just after the dot.
TEST(PrintfFormat, ErrorsNameTheirKindAndOffset) {
  struct Case {
    const char* pattern;
    std::vector<FormatArg> args;
    FormatErrorCode code;
    std::size_t offset;
  };
  // A '*' consumes an argument of its own, so "%*d" with a single integer has none left for the
  // value. A negative '*' width means left-justify by its magnitude, and the magnitude of
  // INT32_MIN does not fit an int, hence kTooLarge.
  const Case cases[] = {
      {"abc %", {intArg(1)}, FormatErrorCode::kSyntax, 4},
      {"%q", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"ab %y", {intArg(1)}, FormatErrorCode::kSyntax, 3},
      {"%l", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%hy", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%I32", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%5.2", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"x %5", {intArg(1)}, FormatErrorCode::kSyntax, 2},
      {"%n", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%p", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%hf", {doubleArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%lls", {text8("a")}, FormatErrorCode::kSyntax, 0},
      {"%0$d", {intArg(1)}, FormatErrorCode::kSyntax, 0},
      {"%d %d", {intArg(1)}, FormatErrorCode::kMissingArgument, 3},
      {"%3$d", {intArg(1), intArg(2)}, FormatErrorCode::kMissingArgument, 0},
      {"%*d", {intArg(1)}, FormatErrorCode::kMissingArgument, 0},
      {"ab %d", {text8("x")}, FormatErrorCode::kWrongType, 3},
      {"%s", {intArg(1)}, FormatErrorCode::kWrongType, 0},
      {"%f", {intArg(1)}, FormatErrorCode::kWrongType, 0},
      {"%c", {doubleArg(1)}, FormatErrorCode::kWrongType, 0},
      {"%*d", {doubleArg(1), intArg(1)}, FormatErrorCode::kWrongType, 0},
      {"%1$d %d", {intArg(1), intArg(2)}, FormatErrorCode::kMixedNumbering, 5},
      {"%d %1$d", {intArg(1)}, FormatErrorCode::kMixedNumbering, 3},
      {"%1$*d", {intArg(1), intArg(2)}, FormatErrorCode::kMixedNumbering, 0},
      {"%*1$d", {intArg(1)}, FormatErrorCode::kMixedNumbering, 0},
      {"%2147483648$d", {intArg(1)}, FormatErrorCode::kTooLarge, 1},
      {"%.99999999999d", {intArg(1)}, FormatErrorCode::kTooLarge, 2},
      {"%*d", {intArg(INT32_MIN), intArg(1)}, FormatErrorCode::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FormatStatus status;
    EXPECT_EQ(run(std::string(c.pattern), c.args, &status), "");
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.offset, c.offset);
    // The patterns are ASCII, so widening them char by char keeps every position, and the same
    // offset must come back from the UTF-16 run.
    const std::string p = c.pattern;
    FormatStatus status16;
    run(std::u16string(p.begin(), p.end()), c.args, &status16);
    EXPECT_EQ(status16.code, c.code);
    EXPECT_EQ(status16.offset, c.offset);
  }
}

// A numbered pattern may skip arguments, as "%2$s!" does with the first one, and a pattern without
// conversions ignores them all.
TEST(PrintfFormat, UnusedArgumentsAreAllowed) {
  FormatStatus status;
  EXPECT_EQ(run(std::string("%2$s!"), {intArg(5), text8("hi")}, &status),
            "hi!");
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(run(std::string("none"), {intArg(5)}, &status), "none");
  EXPECT_TRUE(status.ok());
}

TEST(PrintfFormat, TextCrossesEncodingsAndKeepsCharactersWhole) {
  // The two expected texts can differ in content, not just in encoding, because width and
  // precision are measured in the units of the output.
  struct Case {
    const char* pattern;
    FormatArg arg;
    const char* utf8;
    const char16_t* utf16;
  };
  // For "%.4s" the emoji takes all 4 UTF-8 bytes and the x is dropped, while in UTF-16 it takes 2
  // units and the x still fits. "%3c" likewise pads only in UTF-16, by one space. Text that stays
  // in its own encoding is passed through even when ill-formed. A null string prints "(null)"
  // whole, but nothing at all when the precision is too short for it. A code point past U+10FFFF
  // becomes U+FFFD.
  const Case cases[] = {
      {"[%s]", text8("gr\xC3\xBC\xC3\x9F"), "[gr\xC3\xBC\xC3\x9F]",
       u"[gr\u00FC\u00DF]"},
      {"[%s]", text16(u"gr\u00FC\u00DF"), "[gr\xC3\xBC\xC3\x9F]",
       u"[gr\u00FC\u00DF]"},
      // Precision counts output units and never splits a character.
      {"[%.3s]", text8("g\xC3\xBC\xC3\x9F"), "[g\xC3\xBC]", u"[g\u00FC\u00DF]"},
      {"[%.2s]", text8("g\xC3\xBC\xC3\x9F"), "[g]", u"[g\u00FC]"},
      {"[%.1s]", text16(u"\U0001F600x"), "[]", u"[]"},
      {"[%.4s]", text16(u"\U0001F600x"), "[\xF0\x9F\x98\x80]",
       u"[\U0001F600x]"},
      // Width counts output units too.
      {"[%4s]", text8("\xC3\xBC"), "[  \xC3\xBC]", u"[   \u00FC]"},
      // Ill-formed input becomes U+FFFD when it changes encoding.
      {"[%s]",
       text8("a\xFF"
             "b"),
       "[a\xFF"
       "b]",
       u"[a\uFFFDb]"},
      {"[%s]",
       text16(u"a\xD800"
              "b"),
       "[a\xEF\xBF\xBD"
       "b]",
       u"[a\xD800"
       "b]"},
      {"[%s]", text8(nullptr), "[(null)]", u"[(null)]"},
      {"[%.3s]", text8(nullptr), "[]", u"[]"},
      {"[%c]", charArg(U'\u00E9'), "[\xC3\xA9]", u"[\u00E9]"},
      {"[%3c]", charArg(U'\U0001F600'), "[\xF0\x9F\x98\x80]", u"[ \U0001F600]"},
      {"[%lc]", charArg(0x110000), "[\xEF\xBF\xBD]", u"[\uFFFD]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FormatStatus status;
    EXPECT_EQ(run(std::string(c.pattern), {c.arg}, &status), c.utf8);
    EXPECT_TRUE(status.ok());
    const std::string p = c.pattern;
    EXPECT_EQ(run(std::u16string(p.begin(), p.end()), {c.arg}, &status),
              c.utf16);
    EXPECT_TRUE(status.ok());
  }
}

TEST(PrintfFormat, LengthsConvertTheValueAsCDoes) {
  struct Case {
    const char* pattern;
    std::int64_t value;
    const char* expected;
  };
  const Case cases[] = {
      {"%hhd", 200, "-56"},
      {"%hhu", -1, "255"},
      {"%hd", 40000, "-25536"},
      {"%hx", -1, "ffff"},
      {"%d", 0x100000005LL, "5"},
      {"%I32x", -1, "ffffffff"},
      {"%I64x", -1, "ffffffffffffffff"},
      {"%Id", INT64_MIN, "-9223372036854775808"},
      {"%lu", -1, "18446744073709551615"},
      {"%zx", 1LL << 40, "10000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FormatStatus status;
    EXPECT_EQ(run(std::string(c.pattern), {intArg(c.value)}, &status),
              c.expected);
  }
}

TEST(PrintfFormat, HugeWidthsAndPrecisionsAreCountedNotStored) {
  const std::string pattern = "%1000000000d|%.1000000f";
  const std::vector<FormatArg> args = {intArg(7), doubleArg(0.5)};
  char buffer[8];
  std::size_t needed = 0;
  ASSERT_TRUE(formatMessage(Syntax::kPrintf, pattern.data(), pattern.size(),
                            args.data(), args.size(), buffer, sizeof buffer,
                            &needed)
                  .ok());
  // The padded 7, the '|', the "0." and a million decimals. The terminator is not part of the
  // count.
  EXPECT_EQ(needed, 1000000000u + 1 + 2 + 1000000u);
  // Eight chars hold seven of the padding spaces and the terminator.
  EXPECT_EQ(std::string(buffer), "       ");
}

// Numbers that reach the buffer's end are cut there like any text: every
// capacity gives the full message's first units, the full length counted,
// and nothing written past the capacity.
template <typename Unit>
void checkEveryCapacity(const std::basic_string<Unit>& pattern,
                        const std::basic_string<Unit>& full) {
  // In the order of the pattern's four conversions; a changed pattern needs this list changed with
  // it.
  const std::vector<FormatArg> args = {intArg(-1234), intArg(1234),
                                       doubleArg(-2.5), intArg(7)};
  // Runs one past the full length, the first capacity with room for the whole text and its
  // terminator. The 35-unit message below is tried with capacities 0 to 36.
  for (std::size_t capacity = 0; capacity <= full.size() + 1; ++capacity) {
    SCOPED_TRACE(capacity);
    // At least seven filler units remain beyond even the largest capacity, so an overrun shows up
    // as a changed 'Z'.
    std::vector<Unit> buffer(full.size() + 8, Unit('Z'));
    std::size_t needed = 0;
    ASSERT_TRUE(formatMessage(Syntax::kPrintf, pattern.data(), pattern.size(),
                              args.data(), args.size(),
                              capacity == 0 ? nullptr : buffer.data(), capacity,
                              &needed)
                    .ok());
    EXPECT_EQ(needed, full.size());
    // With capacity 0 nothing is written, not even a terminator, so there is no string to read
    // back, and capacity - 1 would wrap around.
    if (capacity > 0) {
      // One unit goes to the terminator: capacity 5 yields "<-00", a cut in the middle of the
      // first number.
      const std::size_t fits =
          capacity - 1 < full.size() ? capacity - 1 : full.size();
      EXPECT_EQ(std::basic_string<Unit>(buffer.data()), full.substr(0, fits));
    }
    for (std::size_t k = capacity; k < buffer.size(); ++k) {
      EXPECT_EQ(buffer[k], Unit('Z')) << k;
    }
  }
}

TEST(PrintfFormat, NumbersAreCutAtTheBuffersEnd) {
  // The unit type is spelled out because it cannot be deduced from a string literal.
  checkEveryCapacity<char>("<%+08d|%-#8x|%9.2f|%05d>",
                           "<-0001234|0x4d2   |    -2.50|00007>");
  checkEveryCapacity<char16_t>(u"<%+08d|%-#8x|%9.2f|%05d>",
                               u"<-0001234|0x4d2   |    -2.50|00007>");
}

}  // namespace
}  // namespace kiv::message
