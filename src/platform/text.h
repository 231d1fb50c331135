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

// c with A-Z turned into a-z; every other unit unchanged. The library's
// case-blind comparisons (file names, extensions, ids) fold ASCII only.
constexpr WChar asciiLower(WChar c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<WChar>(c - u'A' + u'a') : c;
}

// True for "\" and "/", which both separate the parts of every path given
// to the library, on every platform.
constexpr bool isPathSeparator(WChar c) { return c == u'\\' || c == u'/'; }

}  // namespace kiv
