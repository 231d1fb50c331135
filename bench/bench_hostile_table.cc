// SPDX-License-Identifier: MIT
// What a hostile "data" payload can cost a lookup once it is loaded:
//   HostileTable/colliding_2^k/<k>: 2^k - 1 ids crafted to share one hash
//     (so one chain at every table size), and a lookup of one more id of
//     that hash that the table lacks;
//   HostileTable/colliding_present/<k>: the same table, and a lookup of its
//     first id, the one an ordinary walk of the chain would reach last.
//     Such a chain is searched in sorted order, so both stay at a binary
//     search's cost;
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
#include "support/colliding_ids.h"

namespace kiv::bench {
namespace {

using test::collidingIds;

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

// A table of every id of collidingIds(k) but the last, whose payload is
// written to *payload.
std::vector<std::u16string> collidingPayload(
    int k, std::vector<std::uint8_t>* payload) {
  std::vector<std::u16string> ids = collidingIds(k);
  const std::size_t n = ids.size() - 1;
  appendU32(*payload, static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) appendRecord(*payload, &ids[i]);
  return ids;
}

void collidingPresent(benchmark::State& state) {
  std::vector<std::uint8_t> payload;
  const std::vector<std::u16string> ids =
      collidingPayload(static_cast<int>(state.range(0)), &payload);
  auto stream = MemoryStream::create(std::move(payload));
  StringTable table;
  table.loadData(*stream);
  const std::u16string& first = ids[0];
  if (table.find(first.c_str()) == nullptr) {
    return state.SkipWithError("the first id is not found");
  }
  for (auto _ : state) {
    const StringEntry* e = table.find(first.c_str());
    benchmark::DoNotOptimize(e);
  }
  state.counters["entries"] = static_cast<double>(ids.size() - 1);
  state.counters["walked"] =
      static_cast<double>(table.probeCount(first.c_str()));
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
BENCHMARK(collidingPresent)
    ->Name("HostileTable/colliding_present")
    ->Arg(10)
    ->Arg(20);
BENCHMARK(absentIds)->Name("HostileTable/absent_ids")->Arg(1000)->Arg(1000000);

}  // namespace
}  // namespace kiv::bench

BENCHMARK_MAIN();
