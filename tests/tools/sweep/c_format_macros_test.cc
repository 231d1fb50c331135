// SPDX-License-Identifier: MIT
// The catalog sweep's expansion of the <inttypes.h> macros of c-format
// messages, pinned against the compiler's own macros.
#include "c_format_macros.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>
#include <vector>

namespace kiv::tool {
namespace {

TEST(CFormatMacrosTest, ExpandsAsTheCompilerDoes) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"%<PRIu64> bytes", std::string("%") + PRIu64 + " bytes"},
      {"%5<PRIdMAX>|%-8<PRIx32>",
       std::string("%5") + PRIdMAX + "|%-8" + PRIx32},
      {"%1$<PRIuMAX> of %2$s", std::string("%1$") + PRIuMAX + " of %2$s"},
      {"%<PRIuFAST8> %<PRIdPTR> %<PRIXLEAST16>",
       std::string("%") + PRIuFAST8 + " %" + PRIdPTR + " %" + PRIXLEAST16},
      {"100%% <PRIu64> %<NOPE> <x>", "100%% <PRIu64> %<NOPE> <x>"},
      {"no macros", "no macros"},
      {"%<PRIu64", "%<PRIu64"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expandCFormatMacros(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace kiv::tool
