// SPDX-License-Identifier: MIT
#include "support/colliding_ids.h"

#include <cstdint>
#include <random>

#include "resfile/string_hash.h"

namespace kiv::test {
namespace {

// The inverse of kHashFactor modulo 2^64 (it is odd), by Newton's steps:
// each doubles the bits that are right.
constexpr std::uint64_t inverseFactor() {
  std::uint64_t x = kHashFactor;
  for (int i = 0; i < 6; ++i) x *= 2 - kHashFactor * x;
  return x;
}
static_assert(inverseFactor() * kHashFactor == 1, "not the inverse");

bool hasZeroUnit(std::uint64_t group) {
  for (int k = 0; k < 4; ++k) {
    if ((group >> (16 * k) & 0xFFFF) == 0) return true;
  }
  return false;
}

void appendGroup(std::u16string& id, std::uint64_t group) {
  for (int k = 0; k < 4; ++k) {
    id.push_back(static_cast<char16_t>(group >> (16 * k) & 0xFFFF));
  }
}

}  // namespace

std::vector<std::u16string> collidingIds(int k) {
  constexpr std::uint64_t kInverse = inverseFactor();
  constexpr std::uint64_t kUnits = 8;
  constexpr std::uint64_t kHash = 0x5EED1D5u;  // the hash every id shares
  std::mt19937_64 rng(1234);
  std::vector<std::u16string> ids;
  const std::uint64_t count = std::uint64_t{1} << k;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The first group names the id (units 1 + its bits, never zero); the
    // second is solved for, trying other lower halves of the final state
    // until it holds no zero unit.
    const std::uint64_t first =
        (1 + (i & 0x7FFF)) | (1 + (i >> 15 & 0x7FFF)) << 16 |
        std::uint64_t{0x4B49} << 32 | std::uint64_t{0x4456} << 48;
    const std::uint64_t evenLane = hashGroup(0, first);
    std::uint64_t second;
    do {
      const std::uint64_t final = kHash << 32 | (rng() & 0xFFFFFFFFu);
      const std::uint64_t spread = final * kInverse;  // s ^ (s >> 29)
      const std::uint64_t mixed = spread ^ (spread >> 29) ^ (spread >> 58);
      const std::uint64_t joined = (mixed * kInverse) ^ kUnits;
      // joined = evenLane ^ (oddLane rotated by 32), oddLane = second * K.
      const std::uint64_t rotated = joined ^ evenLane;
      const std::uint64_t oddLane = rotated << 32 | rotated >> 32;
      second = oddLane * kInverse;
    } while (hasZeroUnit(second));
    std::u16string id;
    appendGroup(id, first);
    appendGroup(id, second);
    ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace kiv::test
