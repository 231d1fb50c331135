// SPDX-License-Identifier: MIT
// Ids crafted to share one string-table hash, for the tests and benchmarks
// of chains that every id of a file falls into.
#pragma once

#include <string>
#include <vector>

namespace kiv::test {

// 2^k distinct ids of 2k units with one hash (hashString): k pairs of
// two-unit blocks, each pair found (by the birthday bound, among some 10^5
// random blocks) to lead from the state the blocks before it reach to one
// same state, so that any choice of one block from each pair gives the same
// hash. The same k gives the same ids on every run.
std::vector<std::u16string> collidingIds(int k);

}  // namespace kiv::test
