// SPDX-License-Identifier: MIT
// SortedChains: the long chains of a string table, kept sorted by id, so
// that a lookup in a chain of any length costs a binary search.
//
// Ids that share one hash share one chain, whatever the table's size, and
// an ordinary walk of such a chain compares the id with every entry before
// the one it finds. A file can be made of such ids on purpose. Once a load
// is done, the table hands every chain longer than kLongChain to this index
// in walk order; the index keeps, of the entries with one id, only the first
// in that order (the one a walk finds, so which of two equal ids answers
// does not change) and sorts the rest by a 64-bit key of the id's units,
// then by the units themselves. That order is total, so a search makes
// O(log n) comparisons even when the keys collide too; the key only spares
// most comparisons the reading of the id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace kiv {

class SortedChains {
 public:
  // Chains longer than this are sorted. Random hashes at the table's load
  // give chains of a few entries; reaching this one is all but impossible
  // for ordinary ids.
  static constexpr std::size_t kLongChain = 16;

  // One entry of a chain: its id (the units before the id's first zero
  // unit, valid as long as the index) and where the table finds its record.
  struct Member {
    const WChar* id;
    std::uint32_t units;
    std::uint64_t record;
  };

  // Adds chain `chain` (not added before), its entries in walk order.
  // Strong guarantee: on std::bad_alloc the index is as it was.
  void add(std::uint32_t chain, const std::vector<Member>& members);

  bool empty() const { return chains_.empty(); }

  // Whether `chain` is one of the sorted chains.
  bool holds(std::uint32_t chain) const;

  // Whether `chain` has an entry whose id is `length` units equal to id's;
  // *record is then the record of the first such entry in walk order.
  // *probes counts the ids compared.
  bool find(std::uint32_t chain, const WChar* id, std::size_t length,
            std::size_t* probes, std::uint64_t* record) const;

  void clear() noexcept;
  std::size_t memoryUsage() const;

 private:
  struct Entry {
    std::uint64_t key;
    const WChar* id;
    std::uint64_t record;
    std::uint32_t units;
  };
  struct Chain {
    std::uint32_t chain;
    std::uint32_t begin;  // the chain's entries in entries_
    std::uint32_t end;
  };
  const Chain* chainOf(std::uint32_t chain) const;

  std::vector<Entry> entries_;
  std::vector<Chain> chains_;  // ordered by chain
};

// The sort key of `length` units of id.
std::uint64_t sortedChainKey(const WChar* id, std::size_t length);

}  // namespace kiv
