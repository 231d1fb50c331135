// SPDX-License-Identifier: MIT
// Text as the exported interface takes it (kivChar: the same 16-bit units
// as char16_t, wchar_t on Windows). The ASCII case folding the tests compare
// names with is the library's own (platform/text.h).
#pragma once

#include <string>

#include "kiv_lang.h"
#include "platform/text.h"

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

}  // namespace kiv::test
