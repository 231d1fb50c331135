// SPDX-License-Identifier: MIT
// glibc's own snprintf over a case's reference pattern and arguments (at
// most three), the reference the table is made from and checked against.
#pragma once

#include <string>
#include <vector>

#include "printf_case.h"

namespace kiv::test {

constexpr std::size_t kMaxGlibcArgs = 3;

std::string glibcFormat(const std::string& reference,
                        const std::vector<CaseArg>& args);

}  // namespace kiv::test
