// SPDX-License-Identifier: MIT
// Text types and the two unit tests every subsystem shares.
#pragma once

#include <string>

namespace kiv {

// One UTF-16 code unit. The public header maps it to wchar_t on Windows and
// to char16_t elsewhere; both are 16 bits wide there.
using WChar = char16_t;

// An owned wide string that is always present (possibly empty).
using WString = std::u16string;

// c with A-Z turned into a-z; every other unit unchanged, for UTF-16 units
// and bytes alike. The library's case-blind comparisons (file names,
// extensions, ids, codes) and the tool's (charset names, locale names) fold
// ASCII only, so that no locale's rules change what matches.
template <typename Unit>
constexpr Unit asciiLower(Unit c) {
  return (c >= Unit('A') && c <= Unit('Z')) ? static_cast<Unit>(c - 'A' + 'a')
                                            : c;
}

// c with a-z turned into A-Z; every other unit unchanged.
template <typename Unit>
constexpr Unit asciiUpper(Unit c) {
  return (c >= Unit('a') && c <= Unit('z')) ? static_cast<Unit>(c - 'a' + 'A')
                                            : c;
}

// s with every unit passed through asciiLower.
template <typename String>
String asciiLowered(String s) {
  for (auto& c : s) c = asciiLower(c);
  return s;
}

// s with every unit passed through asciiUpper.
template <typename String>
String asciiUppered(String s) {
  for (auto& c : s) c = asciiUpper(c);
  return s;
}

// True for "\" and "/", which both separate the parts of every path given
// to the library, on every platform.
constexpr bool isPathSeparator(WChar c) { return c == u'\\' || c == u'/'; }

}  // namespace kiv
