// SPDX-License-Identifier: MIT
#include "resfile/sorted_chains.h"

#include <algorithm>
#include <iterator>

namespace kiv {
namespace {

// Three-way comparison of two ids: by units, then lexicographically.
int compareIds(const WChar* a, std::size_t an, const WChar* b, std::size_t bn) {
  // Length decides before any unit is read, so the order is not alphabetical: "b" sorts before
  // "aa".
  if (an != bn) return an < bn ? -1 : 1;
  for (std::size_t i = 0; i < an; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

std::uint64_t sortedChainKey(const WChar* id, std::size_t length) {
  // A multiplicative mix per unit, with the length folded in; any function
  // would keep the order total, a good one keeps reads of ids rare.
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ length;
  for (std::size_t i = 0; i < length; ++i) {
    h = (h ^ id[i]) * 0xBF58476D1CE4E5B9u;
    // The multiplication carries a difference only towards the high bits; this shift brings it
    // back down for the next unit.
    h ^= h >> 31;
  }
  return h;
}

void SortedChains::add(std::uint32_t chain,
                       const std::vector<Member>& members) {
  struct Ranked {
    Entry entry;
    std::uint32_t rank;  // position in walk order
  };
  std::vector<Ranked> ranked;
  ranked.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    ranked.push_back(
        {Entry{sortedChainKey(m.id, m.units), m.id, m.record, m.units},
         static_cast<std::uint32_t>(i)});
  }
  // Record and rank stay out of this order, so two entries with one id compare as 0, which the
  // duplicate check below needs.
  auto idOrder = [](const Entry& a, const Entry& b) {
    if (a.key != b.key) return a.key < b.key ? -1 : 1;
    return compareIds(a.id, a.units, b.id, b.units);
  };
  // std::sort is not stable; without the rank as tie-break, any of several equal ids could come
  // first and be the one kept.
  std::sort(ranked.begin(), ranked.end(),
            [&](const Ranked& a, const Ranked& b) {
              const int c = idOrder(a.entry, b.entry);
              return c != 0 ? c < 0 : a.rank < b.rank;
            });
  // Of equal ids, the first in walk order is first of its run: keep it.
  std::vector<Entry> kept;
  kept.reserve(ranked.size());
  for (const Ranked& r : ranked) {
    // Walk order x, y, x with records 1, 2, 3 keeps records 1 and 2, whichever of x and y sorts
    // first.
    if (kept.empty() || idOrder(kept.back(), r.entry) != 0) {
      kept.push_back(r.entry);
    }
  }
  // Reserve first, so that a failure leaves the index unchanged.
  entries_.reserve(entries_.size() + kept.size());
  // If this throws, only the capacity of entries_ has grown. Both inserts below then fit without
  // allocating.
  chains_.reserve(chains_.size() + 1);
  // Positions rather than pointers, because a later add may move entries_ to new storage.
  const auto begin = static_cast<std::uint32_t>(entries_.size());
  entries_.insert(entries_.end(), kept.begin(), kept.end());
  const Chain c{chain, begin, static_cast<std::uint32_t>(entries_.size())};
  // The ranges in entries_ stay in the order of the add calls; only chains_ is sorted by number,
  // as the binary search in chainOf requires.
  chains_.insert(std::upper_bound(chains_.begin(), chains_.end(), c,
                                  [](const Chain& a, const Chain& b) {
                                    return a.chain < b.chain;
                                  }),
                 c);
}

const SortedChains::Chain* SortedChains::chainOf(std::uint32_t chain) const {
  const auto it = std::lower_bound(
      chains_.begin(), chains_.end(), chain,
      [](const Chain& c, std::uint32_t value) { return c.chain < value; });
  // lower_bound may stop at a higher chain number, so the number itself must still be checked.
  return it != chains_.end() && it->chain == chain ? &*it : nullptr;
}

bool SortedChains::holds(std::uint32_t chain) const {
  return chainOf(chain) != nullptr;
}

bool SortedChains::find(std::uint32_t chain, const WChar* id,
                        std::size_t length, std::size_t* probes,
                        std::uint64_t* record) const {
  const Chain* c = chainOf(chain);
  if (c == nullptr) return false;
  const Entry probe{sortedChainKey(id, length), id, 0,
                    static_cast<std::uint32_t>(length)};
  const Entry* lo = entries_.data() + c->begin;
  std::size_t n = c->end - c->begin;
  // The first entry not below the probe.
  while (n > 0) {
    // With n = 5, half is 2: if entry 2 is below the probe, lo moves up 3 and 2 entries remain;
    // otherwise entries 0 and 1 remain, and lo still ends on entry 2 if both are below.
    const std::size_t half = n / 2;
    const Entry& e = lo[half];
    ++*probes;
    const bool below = e.key != probe.key ? e.key < probe.key
                                          : compareIds(e.id, e.units, probe.id,
                                                       probe.units) < 0;
    if (below) {
      lo += half + 1;
      n -= half + 1;
    } else {
      n = half;
    }
  }
  const Entry* end = entries_.data() + c->end;
  // The end test must come first: lo may stand one past this chain, on another chain's entry or
  // past the whole vector.
  if (lo == end || lo->key != probe.key ||
      compareIds(lo->id, lo->units, id, length) != 0) {
    return false;
  }
  *record = lo->record;
  return true;
}

void SortedChains::clear() noexcept {
  // Swapping with an empty temporary gives the storage back; vector::clear would keep the
  // capacity, which memoryUsage counts.
  std::vector<Entry>().swap(entries_);
  std::vector<Chain>().swap(chains_);
}

std::size_t SortedChains::memoryUsage() const {
  return entries_.capacity() * sizeof(Entry) +
         chains_.capacity() * sizeof(Chain);
}

}  // namespace kiv
