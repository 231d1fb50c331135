// SPDX-License-Identifier: MIT
// A translation against its source: which syntax a source is in, and
// which differences in the arguments' use compareShapes reports.
#include "message/message_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::message {
namespace {

// Checks how a message's syntax is recognized and how a translation's arguments are compared with
// its source's. syntaxOf answers 1 for printf, 2 for braces and 0 for neither. For the comparison,
// shape parses source and translation separately, and compareShapes turns the two results into an
// explanation that is empty when they fit.
MessageShape shape(Syntax syntax, const std::string& text) {
  return shapeOf(syntax, text.data(), text.size());
}

TEST(MessageShape, TheSyntaxIsWhatTheSourceParsesAs) {
  struct Case {
    const char* text;
    int syntax;
  };
  // Text counts as a syntax only if it parses and uses an argument: "100%% sure" is valid printf
  // but has none, so it gives 0. When both syntaxes would do, as in "%d and {name}", printf wins.
  const Case cases[] = {
      {"%d files", 1},
      {"%1$s", 1},
      {"{name} arrived", 2},
      {"{0}", 2},
      {"100%", 0},
      {"%H:%M", 0},
      {"100%% sure", 0},
      {"no braces {{here}}", 0},
      {"{unclosed", 0},
      {"%d and {name}", 1},
      {"{g, select, other {x}}", 2},
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    EXPECT_EQ(syntaxOf(t.data(), t.size()), c.syntax) << c.text;
    const std::u16string w(t.begin(), t.end());
    EXPECT_EQ(syntaxOf(w.data(), w.size()), c.syntax) << c.text;
  }
}

TEST(MessageShape, TranslationsMustUseTheSameArgumentsCompatibly) {
  struct Case {
    Syntax syntax;
    const char* source;
    const char* translation;
    const char* why;  // empty: they fit
  };
  // Arguments are matched by number or name, not by place in the text. "%s in %d" without numbers
  // therefore makes argument 1 text and fails, while "%2$s: %1$d" fits. In "%2$*1$d" the width is
  // argument 1 and the value argument 2, as in "%*d".
  const Case cases[] = {
      {Syntax::kPrintf, "%d files in %s", "%2$s: %1$d", ""},
      {Syntax::kPrintf, "%d files", "%1$x Dateien", ""},
      {Syntax::kPrintf, "%*d", "%2$*1$d", ""},
      {Syntax::kPrintf, "%d files", "%1$d %1$d", ""},
      {Syntax::kPrintf, "%d files in %s", "%s in %d",
       "the translation formats argument 1 as text, the source as an "
       "integer"},
      {Syntax::kPrintf, "%d in %s", "%2$s",
       "the translation leaves out argument 1"},
      {Syntax::kPrintf, "%d", "%d %d",
       "the translation uses argument 2, which the source does not"},
      {Syntax::kPrintf, "%.2f", "%1$g", ""},
      {Syntax::kBraces, "{n} in {dir}", "{dir}: {n}", ""},
      {Syntax::kBraces, "{0} of {1}", "{1} von {0}", ""},
      {Syntax::kBraces, "{n} in {dir}", "{n}",
       "the translation leaves out argument \"dir\""},
      {Syntax::kBraces, "{g, select, other {{n}}}",
       "{g, select, f {{n}} other {{m}}}",
       "the translation uses argument \"m\", which the source does not"},
      {Syntax::kBraces, "{g, select, other {{n}}}", "{g} {n}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.translation);
    const MessageShape s = shape(c.syntax, c.source);
    const MessageShape t = shape(c.syntax, c.translation);
    // Both must parse first, since a failed parse leaves no uses to compare.
    ASSERT_TRUE(s.status.ok());
    ASSERT_TRUE(t.status.ok());
    EXPECT_EQ(compareShapes(s, t), c.why);
  }
}

TEST(MessageShape, AParseErrorKeepsItsOffset) {
  const MessageShape s = shape(Syntax::kBraces, "{g, select, f {x}}");
  EXPECT_EQ(s.status.code, FormatErrorCode::kMissingOther);
  EXPECT_TRUE(s.uses.empty());
  const MessageShape p = shape(Syntax::kPrintf, "%d %1$d");
  EXPECT_EQ(p.status.code, FormatErrorCode::kMixedNumbering);
  // The first "%d" is accepted; the error points at the second %, where numbering starts.
  EXPECT_EQ(p.status.offset, 3u);
}

}  // namespace
}  // namespace kiv::message
