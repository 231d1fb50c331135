// SPDX-License-Identifier: MIT
// Pseudo-localisation of single texts: what changes, what must come through
// unit for unit, and how much a text grows.
#include "commands/pseudo_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf_text.h"
#include "check/placeholders.h"
#include "message/message_shape.h"

namespace kiv::tool {
namespace {

TEST(PseudoTextTest, AccentsLettersAndKeepsWhatApplicationsRead) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {u"File", u"[!! Ƒíĺé ~~ !!]"},
      {u"abcdefghijklmnopqrstuvwxyz",
       u"[!! áƀçðéƒĝĥíĵķĺɱñöþǫŕšţûṽŵẋýž ~~~~~~~~ !!]"},
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       u"[!! ÁƁÇÐÉƑĜĤÍĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽ ~~~~~~~~ !!]"},
      // printf directives with positions, flags, widths and lengths.
      {u"%s of %d", u"[!! %s öƒ %d ~~ !!]"},
      {u"%2$s %1$-5.2lf", u"[!! %2$s %1$-5.2lf ~ !!]"},
      {u"%'d %Id %zu %%", u"[!! %'d %Id %zu %% ~~ !!]"},
      // strftime's conversions are letters after "%" too.
      {u"%I:%M:%S %p", u"[!! %I:%M:%S %p ~~ !!]"},
      // {name} placeholders, and doubled braces that stand for one.
      {u"Hello, {name}!", u"[!! Ĥéĺĺö, {name}! ~~~~ !!]"},
      {u"{{x}} {0}", u"[!! {{ẋ}} {0} ~ !!]"},
      // An empty brace pair names nothing: its braces are text.
      {u"{}", u"[!! {} ~ !!]"},
      {u"a{}b {x}", u"[!! á{}ƀ {x} ~~ !!]"},
      // Backslash escapes that a program expands later.
      {u"a\\nb\\t", u"[!! á\\nƀ\\t ~ !!]"},
      {u"bad \\%c and \\%pB", u"[!! ƀáð \\%c áñð \\%pƁ ~~~~ !!]"},
      // Markup tags and entities.
      {u"<b>Bold</b> &amp; &#169;", u"[!! <b>Ɓöĺð</b> &amp; &#169; ~~~ !!]"},
      {u"a < b > c", u"[!! á < ƀ > ç ~~~~ !!]"},
      // White space at either end stays outside the brackets.
      {u"  Indented\n", u"  [!! Íñðéñţéð ~~~~ !!]\n"},
      // A context before U+0004 is kept as it is.
      {u"menu\u0004Close", u"menu\u0004[!! Çĺöšé ~~ !!]"},
      // Nothing to show: stays as it is.
      {u"", u""},
      {u" \t", u" \t"},
      // Letters outside ASCII are kept; they count for the growth.
      {u"Größe", u"[!! Ĝŕößé ~~ !!]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wideToUtf8(c.text));
    const std::u16string got = pseudoLocalize(c.text, PseudoStyle::kAccented);
    EXPECT_EQ(wideToUtf8(got), wideToUtf8(c.expected));
    // Whatever the text holds, the placeholders a check compares stay.
    EXPECT_EQ(placeholdersOf(got), placeholdersOf(c.text));
  }
}

TEST(PseudoTextTest, ShowsTheIdWithoutAddingPlaceholders) {
  struct Case {
    std::u16string text;
    std::u16string id;
    std::u16string shown;
  };
  const std::vector<Case> cases = {
      {u"[!! \u0191\u00ed !!]", u"File",
       u"\u27E6File\u27E7 [!! \u0191\u00ed !!]"},
      // After leading white space, which the application may read.
      {u"  text\n", u"a", u"  \u27E6a\u27E7 text\n"},
      {u"", u"a", u"\u27E6a\u27E7 "},
      // A context shows as "context|"; placeholders of the id become
      // fullwidth look-alikes.
      {u"x", u"menu\u0004Close", u"\u27E6menu|Close\u27E7 x"},
      {u"%d x", u"%d file {n}", u"\u27E6\uFF05d file \uFF5Bn\uFF5D\u27E7 %d x"},
  };
  for (const Case& c : cases) {
    const std::u16string shown = withIdShown(c.text, c.id);
    EXPECT_EQ(shown, c.shown) << displayText(c.id);
    // The placeholders are the text's own, whatever the id holds.
    EXPECT_EQ(placeholdersOf(shown), placeholdersOf(c.text))
        << displayText(c.id);
  }
}

// A select keeps its argument, keywords and structure; only the texts of
// its branches change, placeholders inside them stay, and the result reads
// as the same message to the library's engine.
TEST(PseudoTextTest, SelectsKeepTheirStructure) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {u"{g, select, female {she has {n}} other {they}}",
       u"[!! {g, select, female {šĥé ĥáš {n}} other {ţĥéý}} ~~~~~ !!]"},
      {u"{0} {g,select,a{x}other{y}}!",
       u"[!! {0} {g,select,a{ẋ}other{ý}}! ~~ !!]"},
      {u"{g, select, x {{{ literal} other {%d <b>b</b>}}",
       u"[!! {g, select, x {{{ ĺíţéŕáĺ} other {%d <b>ƀ</b>}} ~~~~ !!]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wideToUtf8(c.text));
    const std::u16string got = pseudoLocalize(c.text, PseudoStyle::kAccented);
    EXPECT_EQ(wideToUtf8(got), wideToUtf8(c.expected));
    const auto before = message::shapeOf(message::Syntax::kBraces,
                                         c.text.data(), c.text.size());
    const auto after =
        message::shapeOf(message::Syntax::kBraces, got.data(), got.size());
    ASSERT_TRUE(after.status.ok());
    EXPECT_EQ(message::compareShapes(before, after), "");
    EXPECT_EQ(after.selects, before.selects);
  }
}

TEST(PseudoTextTest, RightToLeftWrapsTheTextInAnOverride) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {u"File", u"\u200F\u202EFile\u202C\u200F"},
      {u" %d notes ", u" \u200F\u202E%d notes\u202C\u200F "},
      {u"ctx\u0004Open", u"ctx\u0004\u200F\u202EOpen\u202C\u200F"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wideToUtf8(c.text));
    EXPECT_EQ(pseudoLocalize(c.text, PseudoStyle::kRightToLeft), c.expected);
  }
}

TEST(PseudoTextTest, ShortTextsGrowRelativelyMore) {
  struct Case {
    std::size_t letters;
    std::size_t padding;
  };
  const std::vector<Case> cases = {
      {0, 0}, {1, 1}, {4, 2}, {10, 4}, {20, 8}, {21, 7}, {100, 30}, {101, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(pseudoPadding(c.letters), c.padding);
  }
}

TEST(PseudoTextTest, LoneSurrogatesAndControlUnitsComeThrough) {
  const std::u16string text = u"a\u0001b" + std::u16string(1, 0xD800) + u"c";
  const std::u16string got = pseudoLocalize(text, PseudoStyle::kAccented);
  EXPECT_EQ(got, u"[!! á\u0001ƀ" + std::u16string(1, 0xD800) + u"ç ~~ !!]");
}

}  // namespace
}  // namespace kiv::tool
