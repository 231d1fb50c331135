// SPDX-License-Identifier: MIT
// The placeholders of a text, as the checks compare them.
#include "check/placeholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf_text.h"

namespace kiv::tool {
namespace {

// Tables of texts pin down how printf and brace placeholders are recognised and written in a
// comparable form. An unnumbered conversion gets its position, flags, width and precision go,
// length modifiers stay, and the list comes out sorted with repeats kept: "%-5.2f %ld" gives
// "%1$f" and "%2$ld". The second test covers the guess whether a text is a format at all, and
// which conversions take the same argument type.
TEST(PlaceholdersTest, FindsPrintfConversionsAndNames) {
  struct Case {
    std::u16string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {u"no placeholders", {}},
      {u"100 %% sure", {}},
      {u"%s has %d", {"%1$s", "%2$d"}},
      {u"%d has %s", {"%1$d", "%2$s"}},
      {u"%2$s before %1$d", {"%1$d", "%2$s"}},
      {u"%-5.2f %ld %lld %zu %c%%",
       {"%1$f", "%2$ld", "%3$lld", "%4$zu", "%5$c"}},
      {u"%'d %+d %#x % d", {"%1$d", "%2$d", "%3$x", "%4$d"}},
      {u"%y is no conversion", {}},
      {u"trailing %", {}},
      {u"{name} and {0} and {count_2}", {"{0}", "{count_2}", "{name}"}},
      {u"{{literal}} { spaced } {} {unclosed", {}},
      {u"{a}{a}", {"{a}", "{a}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wideToUtf8(c.text));
    EXPECT_EQ(placeholdersOf(c.text), c.expected);
  }
}

// One unknown directive rejects the whole text, so "%d and %y" is prose despite its valid %d;
// "100%%" is prose too, having no conversion besides the escape.
TEST(PlaceholdersTest, TellsPrintfFormatsFromProse) {
  struct Case {
    std::u16string text;
    bool isFormat;
  };
  const std::vector<Case> cases = {
      {u"%d of %s", true},
      {u"%Id items", true},
      {u"%1$s %2$d", true},
      {u"%5.2f%%", true},
      {u"%-5s|", true},
      {u"%m", true},
      {u"no percent", false},
      {u"100%", false},
      {u"100%%", false},
      {u"%I:%M:%S %p", false},
      {u"%a %b %e %H:%M", false},
      {u"99% of the time", false},
      {u"Invalid %-encoding", false},
      {u"%d and %y", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPrintfFormat(c.text), c.isFormat) << wideToUtf8(c.text);
  }
  // glibc's I flag is a flag; %m takes no argument.
  EXPECT_EQ(placeholdersOf(u"%Id of %s: %m"),
            (std::vector<std::string>{"%1$d", "%2$s"}));
  // Types are compared without the position, and signedness counts: i equals d, X equals u, but d
  // differs from u.
  EXPECT_EQ(argumentTypeOf("%1$i"), argumentTypeOf("%1$d"));
  EXPECT_EQ(argumentTypeOf("%2$X"), argumentTypeOf("%2$u"));
  EXPECT_EQ(argumentTypeOf("%1$g"), argumentTypeOf("%1$f"));
  EXPECT_NE(argumentTypeOf("%1$s"), argumentTypeOf("%1$d"));
  EXPECT_NE(argumentTypeOf("%1$d"), argumentTypeOf("%1$u"));
}

}  // namespace
}  // namespace kiv::tool
