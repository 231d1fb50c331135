// SPDX-License-Identifier: MIT
// What a hostile "data" payload can cost a lookup once it is loaded:
//   HostileTable/colliding_2^k/<k>: 2^k - 1 ids crafted to share one hash
//     (so one chain at every table size), and a lookup of one more id of
//     that hash that the table lacks: the walk passes every entry and
//     compares each id;
//   HostileTable/absent_ids/<n>: n records whose ids are absent and two
//     records with ids; a lookup of a missing id. Records without an id
//     stand in no chain, so this stays at the cost of an ordinary miss.
// The payloads are built in memory and loaded through a MemoryStream.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resfile/counted_string.h"
#include "resfile/string_hash.h"
#include "resfile/string_table.h"
#include "stream/memory_stream.h"

namespace kiv::bench {
namespace {

// 2^k distinct ids of 2k units with one hash: k pairs of two-unit blocks,
// each pair found (by the birthday bound, among some 10^5 random blocks) to
// lead from the state the blocks before it reach to one same state, so
// that any choice of one block from each pair gives the same hash.
std::vector<std::u16string> collidingIds(int k) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<std::uint32_t> unit(1, 0xFFFF);
  std::uint32_t state = 0;
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  while (static_cast<int>(pairs.size()) < k) {
    std::unordered_map<std::uint32_t, std::u16string> seen;
    for (;;) {
      const std::u16string block = {static_cast<WChar>(unit(rng)),
                                    static_cast<WChar>(unit(rng))};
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

void appendRecord(std::vector<std::uint8_t>& out, const std::u16string* id) {
  appendU32(out, 1);
  appendCounted(out, id ? id->data() : nullptr,
                id ? static_cast<std::uint32_t>(id->size()) : 0);
  static const std::u16string kLocal = u"text";
  appendCounted(out, kLocal.data(), static_cast<std::uint32_t>(kLocal.size()));
  appendCounted(out, nullptr, 0);
  appendCounted(out, nullptr, 0);
}

void lookupMissing(benchmark::State& state, std::vector<std::uint8_t> payload,
                   const std::u16string& missing) {
  auto stream = MemoryStream::create(std::move(payload));
  StringTable table;
  table.loadData(*stream);
  for (auto _ : state) {
    const StringEntry* e = table.find(missing.c_str());
    benchmark::DoNotOptimize(e);
  }
  state.counters["walked"] =
      static_cast<double>(table.probeCount(missing.c_str()));
}

void colliding(benchmark::State& state) {
  const std::vector<std::u16string> ids =
      collidingIds(static_cast<int>(state.range(0)));
  // Every id but the last in the table; the last is the one looked up.
  const std::size_t n = ids.size() - 1;
  std::vector<std::uint8_t> payload;
  appendU32(payload, static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) appendRecord(payload, &ids[i]);
  if (hashString(ids[n].c_str()) != hashString(ids[0].c_str())) {
    return state.SkipWithError("the ids do not collide");
  }
  state.counters["entries"] = static_cast<double>(n);
  lookupMissing(state, std::move(payload), ids[n]);
}

void absentIds(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> payload;
  appendU32(payload, static_cast<std::uint32_t>(n + 2));
  const std::u16string first = u"first", last = u"last";
  appendRecord(payload, &first);
  for (std::size_t i = 0; i < n; ++i) appendRecord(payload, nullptr);
  appendRecord(payload, &last);
  lookupMissing(state, std::move(payload), u"missing");
}

BENCHMARK(colliding)->Name("HostileTable/colliding_2^k")->DenseRange(10, 16, 3);
BENCHMARK(absentIds)->Name("HostileTable/absent_ids")->Arg(1000)->Arg(1000000);

}  // namespace
}  // namespace kiv::bench

BENCHMARK_MAIN();
