// SPDX-License-Identifier: MIT
// UTF-8 text cut only between whole characters.
#include "base/utf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv::tool {
namespace {

TEST(WholeCharactersPrefixTest, HoldsBackOnlyAnUnfinishedSequence) {
  struct Case {
    std::string bytes;
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"a\xC3", 1},  // é cut after its first byte
      {"a\xC3\xA9", 3},
      {"\xE6\x97", 0},  // 日 cut after two of three
      {"\xE6\x97\xA5", 3},
      {"x\xF0\x9F\x98", 1},  // a 4-byte sequence cut after three
      {"x\xF0\x9F\x98\x80", 5},
      {"\x80\x80\x80\x80", 4},  // stray continuation bytes
      {"a\xFF", 2},             // a byte that starts no sequence
      {"\xE6\x97\xA5\xE6", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(wholeCharactersPrefix(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace kiv::tool
