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

#if !defined(__SSE2__)
namespace {

// Whether the 64-bit word w holds a zero 16-bit lane: a lane's bit 15 is
// set in (w - 0x0001...) & ~w exactly for the lowest zero lane, and only
// a borrow out of a zero lane can set a higher one.
bool zeroLaneIn(std::uint64_t w) {
  return ((w - 0x0001000100010001u) & ~w & 0x8000800080008000u) != 0;
}

}  // namespace
#endif

std::uint32_t findZeroUnit(const WChar* p, std::uint32_t from,
                           std::uint32_t length) {
  static_assert(sizeof(WChar) == 2, "four units to a 64-bit word");
  std::uint32_t i = from;
  // Whole blocks first, eight units at a time where SSE2 is there, four
  // elsewhere; a zero found in a block is placed from the comparison's
  // mask where the compiler counts trailing zero bits, otherwise the rest
  // is searched unit by unit.
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Two blocks at a time while they last: one test for sixteen units.
  for (; i + 16 <= length; i += 16) {
    const __m128i low = _mm_cmpeq_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero);
    const __m128i high = _mm_cmpeq_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8)), zero);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) break;
  }
  for (; i + 8 <= length; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero));
#if defined(__GNUC__)
    // Two mask bits per unit: the lowest set one is the first zero's.
    if (mask != 0)
      return i + static_cast<std::uint32_t>(__builtin_ctz(mask)) / 2;
#else
    if (mask != 0) break;
#endif
  }
#else
  for (; i + 4 <= length; i += 4) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    if (zeroLaneIn(w)) break;
  }
#endif
  for (; i < length; ++i) {
    if (p[i] == 0) return i;
  }
  return length;
}

const WChar* formIn(const WChar* text, std::uint32_t length,
                    std::uint64_t index) {
  if (text == nullptr) return nullptr;
  std::uint32_t start = 0;
  for (std::uint64_t k = 0; k < index; ++k) {
    const std::uint32_t zero = findZeroUnit(text, start, length);
    if (zero >= length) return nullptr;
    start = zero + 1;
  }
  return text + start;
}

}  // namespace kiv
