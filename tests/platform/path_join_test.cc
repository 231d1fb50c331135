// SPDX-License-Identifier: MIT
#include "platform/path_join.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "platform/platform.h"

namespace kiv {
namespace {

// "|" in an expected prefix stands for sys::kPathSeparator, which differs
// between the platforms.
WString withSeparator(const char16_t* pattern) {
  WString text(pattern);
  for (WChar& c : text) {
    if (c == u'|') c = sys::kPathSeparator;
  }
  return text;
}

struct JoinCase {
  const char16_t* directory;
  const char16_t* current;  // the prefix under kEmptyIsCurrent
  const char16_t* root;     // the prefix under kEmptyIsRoot
};

TEST(DirectoryPrefix, EachRuleOnEachKindOfDirectory) {
  const JoinCase cases[] = {
      {u"", u"", u"|"},                // the current directory, the root
      {u"lang", u"lang|", u"lang|"},   // no separator yet
      {u"lang/", u"lang/", u"lang|"},  // the given one kept or replaced
      {u"lang\\", u"lang\\", u"lang|"},
      {u"lang//", u"lang//", u"lang/|"},  // only one is dropped
      {u"/", u"/", u"|"},
      {u"\\", u"\\", u"|"},
      {u"a/b", u"a/b|", u"a/b|"},  // inner separators stay as given
      {u"a\\b", u"a\\b|", u"a\\b|"},
      {u".", u".|", u".|"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const JoinCase& c = cases[i];
    EXPECT_EQ(directoryPrefix(c.directory, JoinRule::kEmptyIsCurrent),
              withSeparator(c.current));
    EXPECT_EQ(directoryPrefix(c.directory, JoinRule::kEmptyIsRoot),
              withSeparator(c.root));
  }
}

}  // namespace
}  // namespace kiv
