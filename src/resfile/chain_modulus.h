// SPDX-License-Identifier: MIT
// ChainModulus: h % d for a divisor fixed for a while, without a division.
//
// The string table maps every hash to its chain by the remainder modulo its
// chain count, once per insertion, per entry moved by a growth and per
// lookup. A 32-bit division costs some 25 cycles; this costs two
// multiplications. With m = floor(2^32 / d), the estimate
// q = (h * m) >> 32 is the true quotient or one less: m falls short of
// 2^32 / d by less than 1, so h * m / 2^32 falls short of h / d by less
// than h / 2^32 < 1. The remainder h - q * d therefore lies below 2 * d
// (and never above h), and one subtraction ends it.
#pragma once

#include <cstdint>

namespace kiv {

class ChainModulus {
 public:
  // REQUIRES: divisor >= 2 (so that m fits in 32 bits).
  explicit ChainModulus(std::uint32_t divisor)
      : divisor_(divisor),
        reciprocal_(
            static_cast<std::uint32_t>((std::uint64_t{1} << 32) / divisor)) {}

  std::uint32_t divisor() const { return divisor_; }

  // h % divisor().
  std::uint32_t of(std::uint32_t h) const {
    const auto q =
        static_cast<std::uint32_t>((std::uint64_t{h} * reciprocal_) >> 32);
    const std::uint32_t r = h - q * divisor_;
    return r >= divisor_ ? r - divisor_ : r;
  }

 private:
  std::uint32_t divisor_;
  std::uint32_t reciprocal_;
};

}  // namespace kiv
