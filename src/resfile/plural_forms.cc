// SPDX-License-Identifier: MIT
#include "resfile/plural_forms.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kiv {
namespace {

// The number of zero units in [p, p + length): four units at a time, a
// lane of a 64-bit word being zero exactly when its bit 15 ends up set in
// ~(((w & 0x7FFF...) + 0x7FFF...) | w | 0x7FFF...).
std::uint32_t countZeros(const WChar* p, std::uint32_t length) {
  static_assert(sizeof(WChar) == 2, "four units to a 64-bit word");
  constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFFu;
  std::uint32_t zeros = 0;
  std::uint32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    const std::uint64_t lanes = ~(((w & kLow) + kLow) | w | kLow);
    if (lanes != 0) {
      for (int lane = 0; lane < 4; ++lane) zeros += p[i + lane] == 0;
    }
  }
  for (; i < length; ++i) zeros += p[i] == 0;
  return zeros;
}

}  // namespace

const WChar* indexForms(const WChar* text, std::uint32_t length,
                        StringArena& arena, bool* indexed) {
  *indexed = false;
  if (text == nullptr) return text;
  const std::uint32_t zeros = countZeros(text, length);
  if (zeros == 0) return text;
  // zeros < length < 2^31: the count and the starts fit in 32 bits.
  const std::uint32_t forms = zeros + 1;
  const std::size_t indexBytes = sizeof(std::uint32_t) * std::size_t{forms};
  void* index = arena.allocate(indexBytes, alignof(std::uint32_t));
  const WChar* placed = text;
  if (index != formsAfter(text, length)) {
    // The arena started a new block: the text moves next to its index.
    // The first copy stays behind in the old block, once per block at most.
    const std::size_t textBytes = sizeof(WChar) * (std::size_t{length} + 1);
    auto* copy = static_cast<WChar*>(
        arena.allocate(textBytes + alignof(std::uint32_t) + indexBytes,
                       alignof(std::uint32_t)));
    std::memcpy(copy, text, textBytes);
    placed = copy;
  }
  auto* out = const_cast<std::uint32_t*>(formsAfter(placed, length));
  out[0] = forms;
  std::uint32_t next = 1;
  for (std::uint32_t i = 0; i < length && next < forms; ++i) {
    if (placed[i] == 0) out[next++] = i + 1;
  }
  *indexed = true;
  return placed;
}

namespace {

// Whether the 64-bit word w holds a zero 16-bit lane: a lane's bit 15 is
// set in (w - 0x0001...) & ~w exactly for the lowest zero lane, and only
// a borrow out of a zero lane can set a higher one.
bool zeroLaneIn(std::uint64_t w) {
  return ((w - 0x0001000100010001u) & ~w & 0x8000800080008000u) != 0;
}

std::uint64_t wordAt(const WChar* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint32_t pairAt(const WChar* p) {
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether [p, p + length) holds a zero unit. Every load asks this of every
// local string, nearly always to answer no, so the test has no early exit
// and few branches: whole blocks of units, then one more block ending at
// the last unit (overlapping the one before), never a unit outside the
// range. Eight units at a time where SSE2 is there, four elsewhere.
bool hasZero(const WChar* p, std::uint32_t length) {
  static_assert(sizeof(WChar) == 2, "four units to a 64-bit word");
#if defined(__SSE2__)
  if (length >= 8) {
    const __m128i zero = _mm_setzero_si128();
    __m128i found = _mm_cmpeq_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length - 8)),
        zero);
    for (std::uint32_t i = 0; i + 8 <= length; i += 8) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      found = _mm_or_si128(found, _mm_cmpeq_epi16(v, zero));
    }
    return _mm_movemask_epi8(found) != 0;
  }
#endif
  if (length >= 4) {
    std::uint64_t found = 0;
    for (std::uint32_t i = 0; i + 4 <= length; i += 4) {
      found |= zeroLaneIn(wordAt(p + i));
    }
    return (found | zeroLaneIn(wordAt(p + length - 4))) != 0;
  }
  if (length >= 2) {
    // Both pairs in one word: units 0-1 and the last two.
    const std::uint64_t w = pairAt(p) | std::uint64_t{pairAt(p + length - 2)}
                                            << 32;
    return zeroLaneIn(w);
  }
  return length == 1 && p[0] == 0;
}

}  // namespace

bool appendFormIndex(const WChar* text, std::uint32_t length,
                     std::vector<std::uint32_t>& out) {
  if (text == nullptr || !hasZero(text, length)) return false;
  const std::uint32_t zeros = countZeros(text, length);
  if (zeros == 0) return false;
  const std::uint32_t forms = zeros + 1;
  out.push_back(forms);
  std::uint32_t placed = 1;
  for (std::uint32_t i = 0; i < length && placed < forms; ++i) {
    if (text[i] == 0) {
      out.push_back(i + 1);
      ++placed;
    }
  }
  return true;
}

}  // namespace kiv
