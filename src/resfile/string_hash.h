// SPDX-License-Identifier: MIT
// The string table's hash of a wide text.
//
// The hash is the table's own, never stored: a file fixes only the order
// of its records, and which of two equal ids a lookup answers follows from
// that order and the table's growths alone (equal ids share a chain under
// any hash). So the function is chosen for speed: four units at a time
// go through one multiplication, where a unit-by-unit hash pays a chain of
// dependent steps per unit, which is most of a lookup of a long id; and
// the groups take turns in two lanes, so that the multiplications of one
// lane overlap those of the other.
//
//   a = b = 0; for each group of four units (the last one filled with
//   zero units), the even ones (first, third, ...): a = (a ^ group) *
//   kHashFactor, the odd ones: b = (b ^ group) * kHashFactor; then
//   s = a ^ (b rotated by 32 bits), s = (s ^ units) * kHashFactor,
//   s ^= s >> 29, s *= kHashFactor, and the hash is the upper half of s,
//
// a group being its four units packed low unit first. The last three
// steps spread the groups over every bit of the hash: without them, ids
// that differ in a few units crowd some chains. Each step is a bijection
// of its lane (and the joining of the lanes one of either lane), so the
// hash is easy to invert: a file can be made of ids that share one hash,
// and the table bounds the cost of such chains itself (sorted_chains.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace kiv {

inline constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15u;

// One group's step in its lane.
inline std::uint64_t hashGroup(std::uint64_t lane, std::uint64_t group) {
  return (lane ^ group) * kHashFactor;
}

// The last steps of the hash: the two lanes after the groups, and the
// units.
inline std::uint32_t finishHash(std::uint64_t a, std::uint64_t b,
                                std::size_t units) {
  std::uint64_t s = a ^ (b << 32 | b >> 32);
  s = (s ^ static_cast<std::uint64_t>(units)) * kHashFactor;
  s = (s ^ (s >> 29)) * kHashFactor;
  return static_cast<std::uint32_t>(s >> 32);
}

// Packs the units of text up to four, stopping before a zero unit, into
// *group (low unit first); answers how many it took.
inline int packGroup(const WChar* text, std::uint64_t* group) {
  std::uint64_t g = 0;
  int k = 0;
  for (; k < 4; ++k) {
    const WChar c = text[k];
    if (c == 0) break;
    g |= std::uint64_t{static_cast<std::uint16_t>(c)} << (16 * k);
  }
  *group = g;
  return k;
}

// The hash of text and, in *length, the number of units before its first
// zero unit. Null hashes as the empty text. One pass: the units are packed
// while they are searched for the zero, so nothing is read past it.
inline std::uint32_t hashStringLength(const WChar* text, std::size_t* length) {
  std::uint64_t a = 0, b = 0;
  std::size_t n = 0;
  if (text) {
    for (;;) {
      std::uint64_t group;
      int k = packGroup(text + n, &group);
      n += static_cast<std::size_t>(k);
      if (k != 0) a = hashGroup(a, group);
      if (k != 4) break;
      k = packGroup(text + n, &group);
      n += static_cast<std::size_t>(k);
      if (k != 0) b = hashGroup(b, group);
      if (k != 4) break;
    }
  }
  *length = n;
  return finishHash(a, b, n);
}

// hashStringLength(text) for a text whose unit `units` is a zero unit (a
// loaded id, terminated in place): the same answer, found faster since the
// length is known, by reading whole groups of four units, two at a time.
inline std::uint32_t hashStringUnits(const WChar* text, std::size_t units) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kLow = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  // Whether any of a group's four units is zero: the text ends inside.
  const auto hasZeroUnit = [](std::uint64_t group) {
    return ((group - kLow) & ~group & kHigh) != 0;
  };
  std::uint64_t a = 0, b = 0;
  std::size_t n = 0;
  bool zero = false;
  for (; n + 8 <= units; n += 8) {
    std::uint64_t even, odd;
    std::memcpy(&even, text + n, sizeof even);  // unit n in the low bits
    std::memcpy(&odd, text + n + 4, sizeof odd);
    if (hasZeroUnit(even) || hasZeroUnit(odd)) {
      zero = true;
      break;
    }
    a = hashGroup(a, even);
    b = hashGroup(b, odd);
  }
  if (!zero) {
    // At most seven units left, none read yet: a whole group goes to the
    // even lane, the rest to the lane whose turn it is.
    bool inOdd = false;
    if (n + 4 <= units) {
      std::uint64_t group;
      std::memcpy(&group, text + n, sizeof group);
      if (hasZeroUnit(group)) {
        zero = true;
      } else {
        a = hashGroup(a, group);
        n += 4;
        inOdd = true;
      }
    }
    if (!zero) {
      std::uint64_t group = 0;
      std::size_t k = 0;
      for (; n + k < units && text[n + k] != 0; ++k) {
        group |= std::uint64_t{static_cast<std::uint16_t>(text[n + k])}
                 << (16 * k);
      }
      if (k != 0) {
        if (inOdd) {
          b = hashGroup(b, group);
        } else {
          a = hashGroup(a, group);
        }
      }
      return finishHash(a, b, n + k);
    }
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
