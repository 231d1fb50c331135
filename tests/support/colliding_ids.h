// SPDX-License-Identifier: MIT
// Ids crafted to share one string-table hash, for the tests and benchmarks
// of chains that every id of a file falls into.
#pragma once

#include <string>
#include <vector>

namespace kiv::test {

// 2^k distinct ids of eight units with one hash (hashString). Each step of
// the hash is a bijection, so it can be run backwards: every id starts with
// four units of its own, and its last four are solved for from the shared
// hash (a solution with a zero unit is replaced by another). The same k
// gives the same ids on every run.
std::vector<std::u16string> collidingIds(int k);

}  // namespace kiv::test
