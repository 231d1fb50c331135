// SPDX-License-Identifier: MIT
// The committed table still holds what this machine's glibc writes: each
// case's reference pattern and arguments through snprintf.
#include <gtest/gtest.h>

#include "glibc_printf.h"
#include "printf_case.h"

namespace kiv::test {
namespace {

TEST(GlibcTable, EveryExpectedStringIsGlibcsOwn) {
  const auto& cases = printfCases();
  ASSERT_FALSE(cases.empty());
  for (const PrintfCase& c : cases) {
    EXPECT_EQ(glibcFormat(c.reference, decodeCaseArgs(c.args)), c.expected)
        << c.reference << " with " << c.args;
  }
}

}  // namespace
}  // namespace kiv::test
