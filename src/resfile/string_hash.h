// The string-table hash of a wide text.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace kiv {

// h = 0; for each unit c before the first zero unit:
//   h ^= (h << 5) + (h >> 2) + c,
// with wrapping additions and an arithmetic right shift (h taken as signed,
// its sign bit copied in). Null and the empty text hash to 0. The exact
// function is part of the file format's behaviour: it fixes the chain of
// every id and so which of two equal ids a lookup returns.
inline std::uint32_t hashString(const WChar* text) {
  std::uint32_t h = 0;
  if (!text) return 0;
  for (; *text != 0; ++text) {
    // Arithmetic shift spelled out: right shifts of negative values are
    // implementation-defined before C++20.
    const std::uint32_t shifted = (h >> 2) | ((h & 0x80000000u) ? 0xC0000000u : 0u);
    h ^= (h << 5) + shifted + static_cast<std::uint32_t>(*text);
  }
  return h;
}

}  // namespace kiv
