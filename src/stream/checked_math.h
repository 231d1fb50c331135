// SPDX-License-Identifier: MIT
// Overflow-checked arithmetic on stream positions.
//
// Positions and lengths come from files that may lie about them; every sum
// of two of them goes through here so that a hostile value raises the
// generic failure instead of wrapping (which would be undefined behaviour
// and could send a walk backwards).
#pragma once

#include <cstdint>
#include <limits>

#include "platform/failure.h"

namespace kiv {

// a + b, or the generic failure when the sum does not fit in 64 bits.
inline std::int64_t addOrFail(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if ((b > 0 && a > kMax - b) || (b < 0 && a < kMin - b)) raiseFailure();
  return a + b;
}

// a - b, or the generic failure when the difference does not fit.
inline std::int64_t subtractOrFail(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if ((b < 0 && a > kMax + b) || (b > 0 && a < kMin + b)) raiseFailure();
  return a - b;
}

// a + b for b >= 0, held at the largest value instead of wrapping. For
// lengths that a hostile header made huge, where the change itself (real
// bytes inserted into the file) cannot be refused any more.
inline std::int64_t addSaturated(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  return b > 0 && a > kMax - b ? kMax : a + b;
}

}  // namespace kiv
