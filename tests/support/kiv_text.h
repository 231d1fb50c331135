// SPDX-License-Identifier: MIT
// Text as the exported interface takes it (kivChar: the same 16-bit units
// as char16_t, wchar_t on Windows), and the ASCII case folding the tests
// compare names with.
#pragma once

#include <string>

#include "kiv_lang.h"

namespace kiv::test {

using KivString = std::basic_string<kivChar>;

// The units of s as the interface's character type.
inline KivString toKiv(const std::u16string& s) {
  return KivString(s.begin(), s.end());
}

// A zero-terminated interface string as UTF-16 units.
inline std::u16string fromKiv(const kivChar* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

// `s` with the ASCII capitals A-Z lowered; every other byte kept.
inline std::string asciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace kiv::test
