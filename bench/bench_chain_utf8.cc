// SPDX-License-Identifier: MIT
// What the fallback chain and the UTF-8 texts cost.
//
//   Utf8/load16, Utf8/load16and8: the load of a 100,000-record language file
//     (about 17 MB) with its string table only, as a manager of UTF-16
//     hosts makes it, and with the UTF-8 texts built after it, as a manager
//     of UTF-8 hosts does; the counters give the heap bytes of each part
//     per byte of the file.
//   Utf8/lookupHit: the UTF-8 lookup of every id, shuffled (the UTF-16 one
//     is StringTable/lookupHit in bench_resfile).
//   Chain/miss/K: a lookup that no table has, on a manager with K tables
//     (the current one and K - 1 fallbacks) of 10,000 records each; a miss
//     costs one probe per table, so the time grows by one table's miss per
//     step. Chain/hitLast/K: the id found in the last table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "lang/lang_man.h"
#include "lang/utf8_table.h"
#include "lang_file_generator.h"
#include "platform/utf_convert.h"
#include "resfile/lang_file_writer.h"
#include "resfile/resource_file.h"

namespace kiv::bench {
namespace {

constexpr int kRecords = 100000;
constexpr int kChainRecords = 10000;
constexpr int kMaxChain = 4;

void load(benchmark::State& state, const std::u16string& path,
          std::int64_t fileSize, bool utf8) {
  ResourceFile file;
  Utf8Table texts;
  for (auto _ : state) {
    file.getStringTable().clear();
    file.load(path.c_str());
    if (utf8) texts.build(file);
    benchmark::DoNotOptimize(file.getStringTable().count());
  }
  const double size = static_cast<double>(fileSize);
  state.counters["heap16/file"] =
      static_cast<double>(file.getStringTable().memoryUsage()) / size;
  state.counters["heap8/file"] =
      static_cast<double>(texts.memoryUsage()) / size;
  state.SetBytesProcessed(state.iterations() * fileSize);
}

void lookupUtf8(benchmark::State& state, const std::u16string& path,
                const std::vector<std::string>& ids) {
  ResourceFile file;
  file.load(path.c_str());
  Utf8Table texts;
  texts.build(file);
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const Utf8Table::Item* item = texts.find(ids[i]);
    const char* text = item == nullptr ? nullptr : texts.form(*item, 0);
    benchmark::DoNotOptimize(text);
    found += text != nullptr;
    if (++i == ids.size()) i = 0;
  }
  state.counters["found"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

// A manager over the chain directory with tables 0..k-1 in use.
std::unique_ptr<LangMan> chainManager(const std::u16string& dir, int k) {
  auto man = std::make_unique<LangMan>(dir.c_str(), u"chain_", nullptr);
  man->setCurrentLang(0);
  std::vector<std::int32_t> rest;
  for (int i = 1; i < k; ++i) rest.push_back(i);
  man->setFallbackLangs(rest.data(), static_cast<std::int32_t>(rest.size()));
  return man;
}

void chainLookup(benchmark::State& state, const std::u16string& dir,
                 const std::vector<std::u16string>& ids) {
  const auto man = chainManager(dir, static_cast<int>(state.range(0)));
  std::size_t i = 0;
  std::int64_t found = 0;
  const WChar* miss = u"";
  for (auto _ : state) {
    const WChar* text = man->getLocalString(ids[i].c_str(), miss);
    benchmark::DoNotOptimize(text);
    found += text != miss;
    if (++i == ids.size()) i = 0;
  }
  state.counters["found"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace
}  // namespace kiv::bench

int main(int argc, char** argv) {
  using namespace kiv::bench;
  if (!startBenchmarks(&argc, argv)) return 1;

  kiv::test::TempDir dir("bench");
  const std::u16string path = kiv::test::widePath(dir.path() / "bench.kivLang");
  kiv::writeLangFile(path.c_str(), makeBenchContent(kRecords));
  const auto fileSize = static_cast<std::int64_t>(
      std::filesystem::file_size(dir.path() / "bench.kivLang"));
  std::vector<std::string> ids;
  for (int i = 0; i < kRecords; ++i) {
    ids.push_back(kiv::sys::utf16ToUtf8(benchId(i)));
  }
  std::mt19937 rng(7);
  std::shuffle(ids.begin(), ids.end(), rng);

  // The chain's tables: table t holds the ids t * kChainRecords on, so that
  // no id is in two tables.
  std::filesystem::create_directory(dir.path() / "chain");
  const std::u16string chainDir = kiv::test::widePath(dir.path() / "chain");
  for (int t = 0; t < kMaxChain; ++t) {
    kiv::LangFileContent content = makeBenchContent(kChainRecords);
    for (auto& record : content.tables.back().records) {
      const std::u16string id(record.id.text());
      record.id.assign((u"t" + std::u16string(1, u'0' + t) + id).c_str());
    }
    const std::string name = "chain_" + std::to_string(t) + ".kivLang";
    kiv::writeLangFile(kiv::test::widePath(dir.path() / "chain" / name).c_str(),
                       content);
  }
  std::vector<std::u16string> misses;
  std::vector<std::vector<std::u16string>> lastHits(kMaxChain + 1);
  for (int i = 0; i < kChainRecords; ++i) {
    misses.push_back(benchMissingId(i));
    for (int k = 1; k <= kMaxChain; ++k) {
      lastHits[k].push_back(u"t" + std::u16string(1, u'0' + (k - 1)) +
                            benchId(i));
    }
  }
  std::shuffle(misses.begin(), misses.end(), rng);
  for (auto& hits : lastHits) std::shuffle(hits.begin(), hits.end(), rng);

  benchmark::RegisterBenchmark("Utf8/load16", [&](benchmark::State& s) {
    load(s, path, fileSize, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Utf8/load16and8", [&](benchmark::State& s) {
    load(s, path, fileSize, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "Utf8/lookupHit", [&](benchmark::State& s) { lookupUtf8(s, path, ids); });
  benchmark::RegisterBenchmark("Chain/miss", [&](benchmark::State& s) {
    chainLookup(s, chainDir, misses);
  })->DenseRange(1, kMaxChain);
  benchmark::RegisterBenchmark("Chain/hitLast", [&](benchmark::State& s) {
    chainLookup(s, chainDir, lastHits[static_cast<std::size_t>(s.range(0))]);
  })->DenseRange(1, kMaxChain);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
