// SPDX-License-Identifier: MIT
// ChainIndex: the chain of a hash among d chains, without a division.
//
// The string table maps every hash to its chain once per insertion and
// once per lookup, where the mapping stands between the hash and the first
// memory access. The hash's bits are spread evenly (string_hash.h), so
// its place in [0, 2^32) scaled to [0, d) serves as well as its remainder
// modulo d, and costs one multiplication: (h * d) >> 32. Chain c takes the
// hashes from ceil(c * 2^32 / d) on, so every chain takes floor(2^32 / d)
// or one more of them, and the chain grows with the hash. Which chain an
// id falls in decides no answer: equal ids have equal hashes and so share
// one chain under any mapping.
#pragma once

#include <cstdint>

namespace kiv {

class ChainIndex {
 public:
  // REQUIRES: chains >= 1.
  explicit ChainIndex(std::uint32_t chains) : chains_(chains) {}

  std::uint32_t chains() const { return chains_; }

  // The chain of h, below chains().
  std::uint32_t of(std::uint32_t h) const {
    return static_cast<std::uint32_t>((std::uint64_t{h} * chains_) >> 32);
  }

 private:
  std::uint32_t chains_;
};

}  // namespace kiv
