// SPDX-License-Identifier: MIT
#include "support/colliding_ids.h"

#include <cstdint>
#include <random>
#include <unordered_map>
#include <utility>

#include "resfile/string_hash.h"

namespace kiv::test {

std::vector<std::u16string> collidingIds(int k) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<std::uint32_t> unit(1, 0xFFFF);
  std::uint32_t state = 0;
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  while (static_cast<int>(pairs.size()) < k) {
    std::unordered_map<std::uint32_t, std::u16string> seen;
    for (;;) {
      const std::u16string block = {static_cast<char16_t>(unit(rng)),
                                    static_cast<char16_t>(unit(rng))};
      const std::uint32_t next = hashStep(hashStep(state, block[0]), block[1]);
      const auto [it, fresh] = seen.emplace(next, block);
      if (fresh || it->second == block) continue;
      pairs.emplace_back(it->second, block);
      state = next;
      break;
    }
  }
  std::vector<std::u16string> ids;
  for (std::uint32_t mask = 0; mask < (1u << k); ++mask) {
    std::u16string id;
    for (int b = 0; b < k; ++b) {
      id += (mask >> b & 1) ? pairs[static_cast<std::size_t>(b)].second
                            : pairs[static_cast<std::size_t>(b)].first;
    }
    ids.push_back(std::move(id));
  }
  return ids;
}

}  // namespace kiv::test
