// SPDX-License-Identifier: MIT
// The string-table hash of a wide text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace kiv {

// The right shift of the hash is arithmetic (the sign bit is copied in).
// C++17 leaves the shift of a negative value to the implementation; every
// supported compiler shifts arithmetically, as C++20 requires.
static_assert((-8 >> 1) == -4, "the hash needs an arithmetic right shift");

// The hash of text and, in *length, the number of units before its first
// zero unit. Null and the empty text hash to 0 (length 0).
//   h = 0; for each unit c: h ^= (h << 5) + (h >> 2) + c,
// with wrapping additions and h taken as signed for the right shift. The
// exact function is part of the file format's behaviour: it fixes the chain
// of every id and so which of two equal ids a lookup returns.
inline std::uint32_t hashStep(std::uint32_t h, WChar c) {
  const auto shifted =
      static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 2);
  return h ^ ((h << 5) + shifted + static_cast<std::uint32_t>(c));
}

inline std::uint32_t hashStringLength(const WChar* text, std::size_t* length) {
  std::uint32_t h = 0;
  std::size_t n = 0;
  if (text) {
    for (; text[n] != 0; ++n) h = hashStep(h, text[n]);
  }
  *length = n;
  return h;
}

// The hash alone (see hashStringLength).
inline std::uint32_t hashString(const WChar* text) {
  std::size_t length;
  return hashStringLength(text, &length);
}

// Hashes `count` texts at once: texts[i] holds units[i] units and then a
// zero unit (units[i] may be 0: the empty text). Answers in hashes[i] and
// lengths[i] exactly what hashStringLength(texts[i], ...) answers, a zero
// unit inside a text ending it there. The hash is sequential within one
// text but independent across texts, so several texts advance side by side
// and the processor overlaps their dependency chains.
void hashStringBatch(const WChar* const* texts, const std::uint32_t* units,
                     std::size_t count, std::uint32_t* hashes,
                     std::uint32_t* lengths);

}  // namespace kiv
