// SPDX-License-Identifier: MIT
// The string table's hash of a wide text.
//
// The hash is the table's own, never stored: a file fixes only the order
// of its records, and which of two equal ids a lookup answers follows from
// that order and the table's growths alone (equal ids share a chain under
// any hash). So the function is chosen for speed: four units at a time
// go through one multiplication, where a unit-by-unit hash pays a chain of
// dependent steps per unit, which is most of a lookup of a long id.
//
//   s = 0; for each group of four units (the last one filled with zero
//   units): s = (s ^ group) * kHashFactor; then s = (s ^ units) *
//   kHashFactor, s ^= s >> 29, s *= kHashFactor, and the hash is the
//   upper half of s,
//
// a group being its four units packed low unit first. The last three
// steps spread the groups over every bit of the hash: without them, ids
// that differ in a few units crowd some chains. Each step is a bijection
// of s, so the hash is easy to invert: a file can be made of ids that
// share one hash, and the table bounds the cost of such chains itself
// (sorted_chains.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace kiv {

inline constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15u;

// The last steps of the hash: the state after the groups, and the units.
inline std::uint32_t finishHash(std::uint64_t s, std::size_t units) {
  s = (s ^ static_cast<std::uint64_t>(units)) * kHashFactor;
  s = (s ^ (s >> 29)) * kHashFactor;
  return static_cast<std::uint32_t>(s >> 32);
}

// The hash of text and, in *length, the number of units before its first
// zero unit. Null hashes as the empty text. One pass: the units are packed
// while they are searched for the zero, so nothing is read past it.
inline std::uint32_t hashStringLength(const WChar* text, std::size_t* length) {
  std::uint64_t s = 0;
  std::size_t n = 0;
  if (text) {
    for (;;) {
      std::uint64_t group = 0;
      int k = 0;
      for (; k < 4; ++k) {
        const WChar c = text[n + static_cast<std::size_t>(k)];
        if (c == 0) break;
        group |= std::uint64_t{static_cast<std::uint16_t>(c)} << (16 * k);
      }
      n += static_cast<std::size_t>(k);
      if (k != 0) s = (s ^ group) * kHashFactor;
      if (k != 4) break;
    }
  }
  *length = n;
  return finishHash(s, n);
}

// hashStringLength(text) for a text whose unit `units` is a zero unit (a
// loaded id, terminated in place): the same answer, found faster since the
// length is known, by reading whole groups of four units.
inline std::uint32_t hashStringUnits(const WChar* text, std::size_t units) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kLow = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  std::uint64_t s = 0;
  std::size_t n = 0;
  for (; n + 4 <= units; n += 4) {
    std::uint64_t group;
    std::memcpy(&group, text + n, sizeof group);  // unit n in the low bits
    // Whether any of the four units is zero: the text ends inside.
    if (((group - kLow) & ~group & kHigh) != 0) break;
    s = (s ^ group) * kHashFactor;
  }
  if (n + 4 > units) {
    // At most three units left, none read yet.
    std::uint64_t group = 0;
    std::size_t k = 0;
    for (; n + k < units && text[n + k] != 0; ++k) {
      group |= std::uint64_t{static_cast<std::uint16_t>(text[n + k])}
               << (16 * k);
    }
    if (k != 0) s = (s ^ group) * kHashFactor;
    return finishHash(s, n + k);
  }
#endif
  // A zero unit among the units (the text ends there), or a byte order
  // that does not pack groups as above: the plain way.
  (void)units;
  std::size_t length;
  return hashStringLength(text, &length);
}

// The hash alone (see hashStringLength).
inline std::uint32_t hashString(const WChar* text) {
  std::size_t length;
  return hashStringLength(text, &length);
}

}  // namespace kiv
