// SPDX-License-Identifier: MIT
#include "message/output.h"

namespace kiv::message {

// Decodes one code point per call from UTF-8 or UTF-16 and moves the caller's index past it. The
// index is first set one unit ahead, so every early return with U+FFFD consumes just that unit and
// a loop over the text still advances. *at must be below n, because the first unit is read without
// a check.
char32_t decodeUnit(const char* s, std::size_t n, std::size_t* at) {
  const std::size_t i = *at;
  const auto b0 = static_cast<unsigned char>(s[i]);
  *at = i + 1;
  if (b0 < 0x80) return b0;
  std::size_t need;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  if (n - i - 1 < need) return 0xFFFD;
  for (std::size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0xFFFD;
  }
  *at = i + 1 + need;
  return cp;
}

char32_t decodeUnit(const char16_t* s, std::size_t n, std::size_t* at) {
  const std::size_t i = *at;
  const char16_t u = s[i];
  *at = i + 1;
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    *at = i + 2;
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  }
  return 0xFFFD;
}

}  // namespace kiv::message
