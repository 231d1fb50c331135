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

// Goes on hashing text from unit n up to its first zero unit, the lanes
// holding the groups before n (n a multiple of eight: the even lane takes
// the next group); answers the hash and, in *length, the units before the
// zero. The units are packed while they are searched for the zero, so
// nothing is read past it.
inline std::uint32_t hashFrom(const WChar* text, std::size_t n, std::uint64_t a,
                              std::uint64_t b, std::size_t* length) {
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
  *length = n;
  return finishHash(a, b, n);
}

// The hash of text and, in *length, the number of units before its first
// zero unit. Null hashes as the empty text.
inline std::uint32_t hashStringLength(const WChar* text, std::size_t* length) {
  if (text == nullptr) {
    *length = 0;
    return finishHash(0, 0, 0);
  }
  return hashFrom(text, 0, 0, 0, length);
}

// hashStringLength(text) for a text whose unit `units` is a zero unit (a
// loaded id, terminated in place): the same answer, found faster since the
// length is known, by reading whole pairs of groups at once; the last
// units, and a pair with a zero unit inside (the text ends there), are
// packed as the scan packs them.
inline std::uint32_t hashStringUnits(const WChar* text, std::size_t units) {
  std::uint64_t a = 0, b = 0;
  std::size_t n = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kLow = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  for (; n + 8 <= units; n += 8) {
    std::uint64_t even, odd;
    std::memcpy(&even, text + n, sizeof even);  // unit n in the low bits
    std::memcpy(&odd, text + n + 4, sizeof odd);
    // Whether any of the eight units is zero.
    if ((((even - kLow) & ~even) | ((odd - kLow) & ~odd)) & kHigh) break;
    a = hashGroup(a, even);
    b = hashGroup(b, odd);
  }
#endif
  (void)units;
  std::size_t length;
  return hashFrom(text, n, a, b, &length);
}

// The hash alone (see hashStringLength).
inline std::uint32_t hashString(const WChar* text) {
  std::size_t length;
  return hashStringLength(text, &length);
}

}  // namespace kiv
