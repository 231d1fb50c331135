// SPDX-License-Identifier: MIT
// Every case of the table of glibc's answers through the engine, in UTF-8
// and in UTF-16, into a buffer of ample size and into one too short.
#include <gtest/gtest.h>

#include <string>

#include "message/format.h"
#include "printf_case.h"

namespace kiv::message {
namespace {

// Walks the glibc table twice, once with room for the whole answer and once with four chars. For
// each case the argument string is decoded into values, the values are wrapped as engine
// arguments, and formatMessage's text and length are held against the recorded output. This helper
// makes the UTF-16 form of patterns and answers, one unit per char.
std::u16string widened(const std::string& s) {
  return std::u16string(s.begin(), s.end());  // the table is ASCII
}

TEST(PrintfTable, EveryCaseGivesGlibcsOutput) {
  const auto& cases = test::printfCases();
  ASSERT_FALSE(cases.empty());
  int failures = 0;
  for (const test::PrintfCase& c : cases) {
    // Must stay a named variable: the engine arguments point into it and are used by both calls
    // below.
    const auto values = test::decodeCaseArgs(c.args);
    const auto args = test::engineArgs(values);
    const std::string pattern = c.pattern;
    const std::string expected = c.expected;
    // Exactly the answer plus its terminator, filled with a char that makes unwritten places
    // visible.
    std::string out(expected.size() + 1, '\x7f');
    std::size_t needed = 0;
    const FormatStatus status = formatMessage(
        Syntax::kPrintf, pattern.data(), pattern.size(), args.data(),
        args.size(), out.data(), out.size(), &needed);
    // Drops the terminator, and any filler when the output came out shorter. Output that is too
    // long is cut to the expected size here, so the comparison of needed below is what catches it.
    out.resize(needed < expected.size() ? needed : expected.size());
    const bool utf8Ok =
        status.ok() && needed == expected.size() && out == expected;
    const std::u16string pattern16 = widened(pattern);
    std::u16string out16(expected.size() + 1, u'\x7f');
    const FormatStatus status16 = formatMessage(
        Syntax::kPrintf, pattern16.data(), pattern16.size(), args.data(),
        args.size(), out16.data(), out16.size(), &needed);
    out16.resize(needed < expected.size() ? needed : expected.size());
    const bool utf16Ok = status16.ok() && out16 == widened(expected);
    if (!utf8Ok || !utf16Ok) {
      ADD_FAILURE() << "pattern \"" << c.pattern << "\" args " << c.args
                    << "\n expected \"" << expected << "\"\n      got \"" << out
                    << "\" (status " << static_cast<int>(status.code) << ")";
      // Stops after 41 reported cases, so one broken conversion does not flood the log.
      if (++failures > 40) break;
    }
  }
}

TEST(PrintfTable, AShortBufferHoldsThePrefixAndTheFullLength) {
  for (const test::PrintfCase& c : test::printfCases()) {
    const std::string expected = c.expected;
    // Up to three chars fit in the buffer with their terminator, so nothing would be cut.
    if (expected.size() < 4) continue;
    const auto values = test::decodeCaseArgs(c.args);
    const auto args = test::engineArgs(values);
    const std::string pattern = c.pattern;
    char small[4] = {'x', 'x', 'x', 'x'};
    std::size_t needed = 0;
    // A cut text still counts as success; only needed tells the caller about it.
    ASSERT_TRUE(formatMessage(Syntax::kPrintf, pattern.data(), pattern.size(),
                              args.data(), args.size(), small, sizeof small,
                              &needed)
                    .ok())
        << c.pattern;
    EXPECT_EQ(needed, expected.size()) << c.pattern;
    // For "-0001234" the buffer holds "-00" while needed is 8.
    EXPECT_EQ(std::string(small), expected.substr(0, 3)) << c.pattern;
  }
}

}  // namespace
}  // namespace kiv::message
