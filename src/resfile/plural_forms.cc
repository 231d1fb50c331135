// SPDX-License-Identifier: MIT
#include "resfile/plural_forms.h"

#include <cstring>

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

const std::uint32_t* indexForms(const WChar* text, std::uint32_t length,
                                StringArena& arena) {
  if (text == nullptr) return nullptr;
  const std::uint32_t zeros = countZeros(text, length);
  if (zeros == 0) return nullptr;
  // zeros < length < 2^31: the count and the starts fit in 32 bits.
  const std::uint32_t forms = zeros + 1;
  auto* index = static_cast<std::uint32_t*>(arena.allocate(
      sizeof(std::uint32_t) * (std::size_t{forms}), alignof(std::uint32_t)));
  index[0] = forms;
  std::uint32_t next = 1;
  for (std::uint32_t i = 0; i < length && next < forms; ++i) {
    if (text[i] == 0) index[next++] = i + 1;
  }
  return index;
}

}  // namespace kiv
