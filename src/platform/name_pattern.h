// SPDX-License-Identifier: MIT
// The name rules of the POSIX stand-in for the directory listing: which
// names a pattern admits and the order in which matches are handed out.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace kiv::sys {

// Whether `name` matches `pattern`: "*" stands for any run of units (the
// empty run too), "?" for exactly one unit, every other unit for itself,
// ASCII letters compared without regard to case (no other unit is folded).
// Runs in O(pattern * name) at worst, so no pattern can make it hang.
bool matchesNamePattern(std::u16string_view pattern, std::u16string_view name);

// The listing order: names compared unit by unit as unsigned 16-bit values
// after a-z are turned into A-Z, the shorter name first when one is a prefix
// of the other. Names equal under that rule (they differ only in case) are
// ordered by their raw units, so that the order is total and the same on
// every machine. Answers <0, 0 or >0.
int compareListingOrder(std::u16string_view a, std::u16string_view b);

}  // namespace kiv::sys
