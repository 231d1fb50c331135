// SPDX-License-Identifier: MIT
// The brace syntax: placeholders by position and by name, select (nested,
// with `other`), the escapes, and the errors with their offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/format.h"
#include "support/format_args.h"

namespace kiv::message {
namespace {

// Runs the brace formatter and scanner over fixed patterns and checks the text, error code, offset
// and events that come back. The tables go through run, which formats each pattern as 8-bit text
// and again as UTF-16 and requires both to agree. These arguments are the shared input and their
// order matters: {1} is count, the scan test expects gender at index 2, and {5} has to stay one
// past the end to be reported as missing.
const std::vector<FormatArg> kArgs = {
    named("name", text8("Ada")), named("count", intArg(3)),
    named("gender", text8("female")), named("ratio", doubleArg(0.25)),
    text8("unnamed")};

// Patterns must be ASCII, because each char is widened on its own to one UTF-16 unit; that keeps
// offsets and lengths equal in both runs. Of the UTF-16 run only the status and the length are
// compared, not the text.
std::string run(const std::string& pattern, FormatStatus* status,
                const std::vector<FormatArg>& args = kArgs) {
  char buffer[256];
  std::size_t needed = 0;
  *status =
      formatMessage(Syntax::kBraces, pattern.data(), pattern.size(),
                    args.data(), args.size(), buffer, sizeof buffer, &needed);
  const std::u16string p16(pattern.begin(), pattern.end());
  char16_t buffer16[256];
  std::size_t needed16 = 0;
  const FormatStatus status16 =
      formatMessage(Syntax::kBraces, p16.data(), p16.size(), args.data(),
                    args.size(), buffer16, 256, &needed16);
  EXPECT_EQ(status16.code, status->code) << pattern;
  EXPECT_EQ(status16.offset, status->offset) << pattern;
  EXPECT_EQ(needed16, needed) << pattern;  // the outputs here are ASCII
  // Read up to the terminator, so the formatter has to end the buffer even when it fails.
  return buffer;
}

TEST(BraceFormat, Substitutes) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Outside a branch a doubled brace is one literal brace: {{{name}}} reads as a literal {, the
  // placeholder {name} and a literal }, which gives {Ada}. A matching branch wins even when other
  // stands before it.
  const Case cases[] = {
      {"Hello, {name}!", "Hello, Ada!"},
      {"{1} files for { name }", "3 files for Ada"},
      {"{4}/{0}", "unnamed/Ada"},
      {"{ratio} {3}", "0.25 0.25"},
      {"{{literal}} {{{name}}}", "{literal} {Ada}"},
      {"{gender, select, female {she} male {he} other {they}} came",
       "she came"},
      {"{count,select,1{one}3{three}other{many}}", "three"},
      {"{name, select, Bob {B} other {not Bob: {name}}}", "not Bob: Ada"},
      {"{gender, select, other {x} female {first match wins? no: other is "
       "only the fallback}}",
       "first match wins? no: other is only the fallback"},
      {"{gender, select, female {{count, select, 3 {three women} other "
       "{women}}} other {people}}",
       "three women"},
      // In a branch "{{" is a literal brace and "}" always closes it.
      {"{gender, select, female {{{x} other {}}", "{x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    FormatStatus status;
    EXPECT_EQ(run(c.pattern, &status), c.expected) << c.pattern;
    EXPECT_TRUE(status.ok()) << c.pattern;
  }
}

TEST(BraceFormat, ErrorsNameTheirKindAndOffset) {
  struct Case {
    const char* pattern;
    FormatErrorCode code;
    std::size_t offset;
  };
  // Offsets count from 0. In "{name, select, x y}" 17 is the y, found where the branch's { was
  // due. Input that ends inside a name gives the pattern's length, 7 for "a {name". An unclosed
  // brace is reported where it opened: 0 for the placeholder, 21 for the branch.
  const Case cases[] = {
      {"a } b", FormatErrorCode::kSyntax, 2},
      {"a {name", FormatErrorCode::kSyntax, 7},
      {"{}", FormatErrorCode::kSyntax, 1},
      {"{-1}", FormatErrorCode::kSyntax, 1},
      {"{name, plural, other {x}}", FormatErrorCode::kSyntax, 7},
      {"{name, select other {x}}", FormatErrorCode::kSyntax, 14},
      {"{name, select, }", FormatErrorCode::kSyntax, 15},
      {"{name, select, x y}", FormatErrorCode::kSyntax, 17},
      {"{name, select, other {x}", FormatErrorCode::kSyntax, 0},
      {"{name, select, other {x", FormatErrorCode::kSyntax, 21},
      {"{name, select, a {x} b {y}}", FormatErrorCode::kMissingOther, 0},
      {"ab {nobody}", FormatErrorCode::kMissingArgument, 4},
      {"{5}", FormatErrorCode::kMissingArgument, 1},
      {"{99999999999}", FormatErrorCode::kTooLarge, 1},
      {"{ratio, select, other {x}}", FormatErrorCode::kWrongType, 0},
      // A branch that is not chosen is checked all the same.
      {"{gender, select, female {x} other {{nobody}}}",
       FormatErrorCode::kMissingArgument, 36},
  };
  for (const Case& c : cases) {
    FormatStatus status;
    // Text ahead of the error must not remain either: "ab {nobody}" yields an empty string, not
    // "ab ".
    EXPECT_EQ(run(c.pattern, &status), "") << c.pattern;
    EXPECT_EQ(status.code, c.code) << c.pattern;
    EXPECT_EQ(status.offset, c.offset) << c.pattern;
  }
}

TEST(BraceFormat, NestingIsBounded) {
  std::string pattern;
  // Each level opens two braces, the placeholder's and its branch's, hence the "}}" per level
  // below. The expected error needs kMaxBraceDepth to be under 200.
  for (int k = 0; k < 200; ++k) pattern += "{name, select, other {";
  pattern += "x";
  for (int k = 0; k < 200; ++k) pattern += "}}";
  FormatStatus status;
  run(pattern, &status);
  EXPECT_EQ(status.code, FormatErrorCode::kTooLarge);
  std::string ok;
  for (int k = 0; k < kMaxBraceDepth; ++k) ok += "{name, select, other {";
  ok += "x";
  for (int k = 0; k < kMaxBraceDepth; ++k) ok += "}}";
  EXPECT_EQ(run(ok, &status), "x");
  EXPECT_TRUE(status.ok());
}

// Turns each event into a short token, so one string comparison checks kind, order and lengths
// together.
class Recorder : public BraceObserver {
 public:
  void placeholder(std::size_t arg, std::size_t, bool isSelect) override {
    seen += (isSelect ? "S" : "P") +
            (arg == kNoBraceArg ? std::string("?") : std::to_string(arg)) + " ";
  }
  void branch(std::size_t, std::size_t length) override {
    seen += "B" + std::to_string(length) + " ";
  }
  void text(std::size_t, std::size_t length) override {
    seen += "T" + std::to_string(length) + " ";
  }
  std::string seen;
};

TEST(BraceFormat, ScanReportsEveryPlaceholderAndBranch) {
  const std::string pattern =
      "Hi {name}, {gender, select, female {her {2}} other {their {who}}}";
  Recorder r;
  const FormatStatus status =
      scanBraces(pattern.data(), pattern.size(), kArgs.data(), kArgs.size(), r);
  EXPECT_TRUE(status.ok());
  // B carries the length of the branch's key, 6 for female and 5 for other, not of its content.
  // The unknown name who comes back as kNoBraceArg, shown as "?", and the scan still succeeds,
  // whereas formatting reports a missing argument.
  EXPECT_EQ(r.seen, "T3 P0 T2 S2 B6 T4 P2 B5 T6 P? ");
}

}  // namespace
}  // namespace kiv::message
