// SPDX-License-Identifier: MIT
// The table of printf cases made from glibc's snprintf
// (printf_cases.inc, written by printf_case_gen): each case's pattern for
// the engine, the pattern that asks glibc the same (the Windows lengths
// I32, I64 and I spelled as glibc spells them), its arguments and glibc's
// output.
//
// Arguments are one string, "|" between them, each a type letter, ':' and
// the value: i int, I long long, u unsigned, U unsigned long long (decimal),
// d double, D long double (the 16 hex digits of a double's bits; a long
// double holds the same value), s a string (no '|').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "message/format_arg.h"

namespace kiv::test {

struct PrintfCase {
  const char* pattern;
  const char* reference;
  const char* args;
  const char* expected;
};

struct CaseArg {
  char type = 'i';
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  std::string s;
};

std::vector<CaseArg> decodeCaseArgs(const std::string& text);
std::string encodeCaseArgs(const std::vector<CaseArg>& args);

// The engine's arguments for the case's (they point into `args`).
std::vector<message::FormatArg> engineArgs(const std::vector<CaseArg>& args);

// The committed table.
const std::vector<PrintfCase>& printfCases();

}  // namespace kiv::test
