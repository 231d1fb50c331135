// SPDX-License-Identifier: MIT
// The plural rule: parsing gettext's expression language and evaluating it
// in unsigned 64-bit arithmetic; hostile texts fall back to the default.
#include "resfile/plural_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kiv {
namespace {

bool parseText(PluralRule& rule, const std::string& text) {
  return rule.parse(text.data(), text.size());
}

struct RuleCase {
  const char* text;
  std::uint32_t forms;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;  // n, index
};

constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;

const RuleCase kRules[] = {
    {"nplurals=1; plural=0;", 1, {{0, 0}, {1, 0}, {kTwo63 + 5, 0}}},
    {"nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {kTwo63, 1}}},
    {"nplurals=2; plural=(n > 1);", 2, {{0, 0}, {1, 0}, {2, 1}}},
    // Russian, Polish, Czech, Slovenian, Irish, Arabic.
    {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
     "(n%100<10 || n%100>=20) ? 1 : 2);",
     3,
     {{1, 0}, {11, 2}, {21, 0}, {22, 1}, {12, 2}, {25, 2}, {104, 1}, {111, 2}}},
    {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
     "n%100>=20) ? 1 : 2);",
     3,
     {{1, 0}, {2, 1}, {5, 2}, {12, 2}, {22, 1}, {21, 2}}},
    {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
     3,
     {{0, 2}, {1, 0}, {3, 1}, {5, 2}}},
    {"nplurals=4; plural=(n%100==1 ? 1 : n%100==2 ? 2 : n%100==3 || "
     "n%100==4 ? 3 : 0);",
     4,
     {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 0}, {101, 1}, {100, 0}}},
    {"nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && "
     "n<11) ? 3 : 4;",
     5,
     {{1, 0}, {2, 1}, {3, 2}, {7, 3}, {11, 4}, {0, 4}}},
    {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && "
     "n%100<=10 ? 3 : n%100>=11 ? 4 : 5;",
     6,
     {{0, 0},
      {1, 1},
      {2, 2},
      {3, 3},
      {10, 3},
      {11, 4},
      {99, 4},
      {100, 5},
      {102, 5},
      {103, 3}}},
    // Operators, precedence and associativity.
    {"nplurals=6; plural=n - 1 - 1;", 6, {{5, 3}}},
    {"nplurals=6; plural=n / 2 / 2;", 6, {{9, 2}}},
    {"nplurals=6; plural=1 + n * 2;", 6, {{2, 5}}},
    {"nplurals=6; plural=(1 + n) * 2;", 6, {{1, 4}}},
    {"nplurals=2; plural=!n;", 2, {{0, 1}, {7, 0}}},
    {"nplurals=2; plural=!!n;", 2, {{0, 0}, {7, 1}}},
    {"nplurals=3; plural=n ? n == 1 ? 1 : 2 : 0;", 3, {{0, 0}, {1, 1}, {4, 2}}},
    {"nplurals=2; plural=n < 2 == 1;", 2, {{1, 1}, {3, 0}}},
    // == and != bind less tightly than < (the other order gives 1, 1, 1 and
    // 1, 0, 0).
    {"nplurals=2; plural=n == 1 < 2;", 2, {{0, 0}, {1, 1}, {3, 0}}},
    {"nplurals=2; plural=n != 0 < 1;", 2, {{0, 1}, {1, 0}, {2, 1}}},
    {"nplurals=2; plural=n || 0 && 0;", 2, {{3, 1}, {0, 0}}},
    {"nplurals=6; plural=n && 5;", 6, {{3, 1}, {0, 0}}},
    {"nplurals=6; plural=0 || n;", 6, {{3, 1}, {0, 0}}},
    {"nplurals=6; plural=n > 3 + 1;", 6, {{4, 0}, {5, 1}}},
    {"nplurals=6; plural=n < 5 < 1;", 6, {{2, 0}, {7, 1}}},
    {"nplurals=6; plural=n % 4 * 2 + (n > 1);", 6, {{5, 3}, {1, 2}}},
    {"nplurals=6; plural=n * n - n;", 6, {{3, 6}}},
    // Unsigned 64-bit arithmetic: wrap-around, large counts and constants.
    {"nplurals=2; plural=n - 1 > n;", 2, {{0, 1}, {1, 0}}},
    {"nplurals=2; plural=n * 2 == 0;", 2, {{kTwo63, 1}, {3, 0}}},
    {"nplurals=2; plural=n == 18446744073709551615;",
     2,
     {{UINT64_MAX, 1}, {0, 0}}},
    {"nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : 1;",
     3,
     {{(std::uint64_t{1} << 32) + 1, 1},
      {(std::uint64_t{1} << 32) + 5, 0},
      {kTwo63 + 5, 1},
      {kTwo63 + 13, 0}}},
    // Division and remainder by zero answer 0, wherever they are.
    {"nplurals=6; plural=5 / (n - 3);", 6, {{3, 0}, {4, 5}}},
    {"nplurals=6; plural=1 + 5 % (n - 3);", 6, {{3, 0}, {5, 2}}},
    {"nplurals=6; plural=n / 0 + 4;", 6, {{7, 0}}},
    // Only the taken branch counts.
    {"nplurals=6; plural=n == 0 ? 3 : 4 / n;", 6, {{0, 3}, {2, 2}}},
    {"nplurals=6; plural=n && 4 / n;", 6, {{0, 0}, {2, 1}}},
    // The header as gettext reads it: spaces, no final ';', the expression
    // ending at ';' or a line break, "nplurals" anywhere.
    {"nplurals=2 ; plural= n != 1", 2, {{1, 0}}},
    {"nplurals=  3; plural=n%3;", 3, {{5, 2}}},
    {"plural=n>1; nplurals=2;", 2, {{2, 1}, {1, 0}}},
    {"nplurals=2; plural=n==1 ? 0 : 1\n; junk after the end", 2, {{1, 0}}},
    {"nplurals=2;\tplural=\tn\t!=\t1;", 2, {{1, 0}, {0, 1}}},
};

TEST(PluralRule, EvaluatesTheRulesOfRealLanguagesAndEveryOperator) {
  for (const RuleCase& c : kRules) {
    SCOPED_TRACE(c.text);
    PluralRule rule;
    ASSERT_TRUE(parseText(rule, c.text));
    EXPECT_EQ(rule.formCount(), c.forms);
    for (const auto& [n, index] : c.expected) {
      EXPECT_EQ(rule.evaluate(n), index) << "n = " << n;
    }
  }
}

// The table of small counts and the period of large ones give exactly what
// the program gives, for rules with and without a period.
TEST(PluralRule, ShortcutsAnswerAsTheProgram) {
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n < 3000; ++n) counts.push_back(n);
  for (std::uint64_t base : {std::uint64_t{1} << 31, std::uint64_t{1} << 32,
                             kTwo63, UINT64_MAX - 2000}) {
    for (std::uint64_t k = 0; k < 2000; k += 7) counts.push_back(base + k);
  }
  std::vector<std::string> texts;
  for (const RuleCase& c : kRules) texts.push_back(c.text);
  texts.push_back(
      "nplurals=6; plural=n%1000 == 999 ? 5 : n%7 == 3 ? 4 : n > 500;");
  texts.push_back("nplurals=6; plural=n%1024 > 1000;");  // period too long
  texts.push_back(
      "nplurals=6; plural=n%1023 == 0 ? 1 : n < 3;");  // threshold + period too
                                                       // long
  texts.push_back(
      "nplurals=6; plural=(n%10 + 1) / (n%10 - 2);");  // division by zero
  texts.push_back(
      "nplurals=6; plural=n > 5000;");  // a constant beyond the table
  texts.push_back(
      "nplurals=6; plural=n - n / 300 * 300 > 290;");  // n bare: no period
  texts.push_back("nplurals=6; plural=300;");
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    PluralRule rule;
    ASSERT_TRUE(parseText(rule, text));
    for (std::uint64_t n : counts) {
      ASSERT_EQ(rule.evaluate(n), rule.runProgram(n)) << "n = " << n;
    }
  }
}

TEST(PluralRule, DefaultIsTwoFormsNotOne) {
  const PluralRule rule;
  EXPECT_EQ(rule.formCount(), 2u);
  EXPECT_EQ(rule.evaluate(0), 1u);
  EXPECT_EQ(rule.evaluate(1), 0u);
  EXPECT_EQ(rule.evaluate(2), 1u);
  EXPECT_EQ(rule.evaluate(kTwo63 + 1), 1u);
}

std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(PluralRule, RejectedTextsLeaveTheDefaultRule) {
  const std::string longSum = [] {
    std::string s = "nplurals=2; plural=n";
    for (int i = 0; i < 300; ++i) s += "+n";
    return s + ";";
  }();
  const std::vector<std::string> rejected = {
      "",
      "plural=n;",
      "nplurals=2;",
      "nplurals=; plural=n;",
      "nplurals=0; plural=0;",
      "nplurals=7; plural=n;",
      "nplurals=99999999999999999999999; plural=n;",
      "nplurals=2; plural=;",
      "nplurals=2; plural=n +;",
      "nplurals=2; plural=(n;",
      "nplurals=2; plural=n);",
      "nplurals=2; plural=n = 1;",
      "nplurals=2; plural=n & 1;",
      "nplurals=2; plural=n | 1;",
      "nplurals=2; plural=-n;",
      "nplurals=2; plural=x;",
      "nplurals=2; plural=n ? 1;",
      "nplurals=2; plural=n 1;",
      "nplurals=2; plural=18446744073709551616;",
      "nplurals=2; plural=99999999999999999999999999999999;",
      "nplurals=2; plural=n\xc3\xa9;",
      // Nesting beyond the limit, in every form that recurses.
      "nplurals=2; plural=" + nested(200, "(", "n", ")") + ";",
      "nplurals=2; plural=" + nested(200, "!", "n", "") + ";",
      "nplurals=2; plural=" + nested(200, "n ? 1 : ", "0", "") + ";",
      "nplurals=2; plural=" + nested(200, "n == (", "1", ")") + ";",
      "nplurals=2; plural=" + nested(200000, "(", "n", ")") + ";",
      // A program longer than the limit.
      longSum,
      // Longer than any rule may be.
      "nplurals=2; plural=n > 1;" +
          std::string(PluralRule::kMaxTextLength, ' '),
      "nplurals=2; plural=" + std::string(10 << 20, '(') + ";",
  };
  for (const std::string& text : rejected) {
    SCOPED_TRACE(text.substr(0, 80));
    PluralRule rule;
    ASSERT_TRUE(parseText(rule, "nplurals=1; plural=0;"));
    EXPECT_FALSE(parseText(rule, text));
    EXPECT_EQ(rule.formCount(), 2u);
    EXPECT_EQ(rule.evaluate(1), 0u);
    EXPECT_EQ(rule.evaluate(5), 1u);
  }
}

TEST(PluralRule, AcceptsNestingUpToItsLimits) {
  PluralRule rule;
  EXPECT_TRUE(parseText(
      rule, "nplurals=2; plural=" + nested(20, "(", "n != 1", ")") + ";"));
  EXPECT_EQ(rule.evaluate(3), 1u);
  EXPECT_TRUE(
      parseText(rule, "nplurals=2; plural=" + nested(20, "!", "n", "") + ";"));
  EXPECT_EQ(rule.evaluate(3), 1u);
  // Arabic's rule compiles to a short program.
  ASSERT_TRUE(parseText(rule,
                        "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : "
                        "n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;"));
  EXPECT_LT(rule.programSize(), 40u);
}

TEST(PluralRule, WideTextParsesAsTheBytes) {
  PluralRule rule;
  const std::u16string text = u"nplurals=3; plural=n%3;";
  EXPECT_TRUE(rule.parse(text.data(), text.size()));
  EXPECT_EQ(rule.formCount(), 3u);
  EXPECT_EQ(rule.evaluate(8), 2u);
  // A unit beyond ASCII inside the expression is a syntax error; a zero
  // unit ends the text.
  const std::u16string foreign = u"nplurals=3; plural=n\u00e9%3;";
  EXPECT_FALSE(rule.parse(foreign.data(), foreign.size()));
  const std::u16string cut(u"nplurals=3; plural=n%3\0 + garbage(", 35);
  EXPECT_TRUE(rule.parse(cut.data(), cut.size()));
  EXPECT_EQ(rule.evaluate(8), 2u);
  EXPECT_FALSE(rule.parse(static_cast<const char16_t*>(nullptr), 0));
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// Rules whose index reaches past their own nplurals: found, with a count
// that really does; the rules of real languages never do.
TEST(PluralRule, FindsACountPastTheForms) {
  const struct {
    const char* text;
    bool past;
    std::int64_t smallest;  // the count found, or -1: any that reaches past
  } cases[] = {
      {"nplurals=2; plural=n;", true, 2},
      {"nplurals=2; plural=n-1;", true, 0},
      {"nplurals=2; plural=n%3;", true, 2},
      {"nplurals=3; plural=n%3;", false, -1},
      {"nplurals=1; plural=n==1000;", true, 1000},
      {"nplurals=2; plural=(n != 1);", false, -1},
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
       "(n%100<10 || n%100>=20) ? 1 : 2);",
       false, -1},
      // Only large counts reach past: no period fits the table.
      {"nplurals=1; plural=n>5000;", true, -1},
      {"nplurals=2; plural=n/4294967296;", true, -1},
      {"nplurals=2; plural=n>99999 ? 0 : n/99999;", false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PluralRule rule;
    ASSERT_TRUE(parseText(rule, c.text));
    std::uint64_t n = 12345;
    ASSERT_EQ(rule.findCountPastForms(&n), c.past);
    if (!c.past) continue;
    EXPECT_GE(rule.evaluate(n), rule.formCount()) << "n = " << n;
    if (c.smallest >= 0) {
      EXPECT_EQ(n, static_cast<std::uint64_t>(c.smallest));
    }
  }
  PluralRule defaults;
  std::uint64_t n = 0;
  EXPECT_FALSE(defaults.findCountPastForms(&n));
}

}  // namespace
}  // namespace kiv
