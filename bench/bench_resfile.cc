// SPDX-License-Identifier: MIT
// The string table's lookups (hits and misses in a table of 100,000
// strings, hits in one of 1,000) and the load of a 100,000-record language
// file (about 17 MB). The files are written at start into a temporary
// directory with the language-file writer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "lang_file_generator.h"
#include "resfile/lang_file_writer.h"
#include "resfile/resource_file.h"

namespace kiv::bench {
namespace {

constexpr int kRecords = 100000;
// A table that stays in the caches: the cost of hashing and comparing.
constexpr int kSmallRecords = 1000;

struct Inputs {
  std::u16string path;
  std::u16string smallPath;
  std::vector<std::u16string> smallHits;
  std::vector<std::u16string> hits;    // every id, shuffled
  std::vector<std::u16string> misses;  // ids of the same shape, absent
  std::int64_t fileSize = 0;
};

void lookup(benchmark::State& state, const std::u16string& path,
            const std::vector<std::u16string>& ids) {
  ResourceFile file;
  file.load(path.c_str());
  const StringTable& table = file.getStringTable();
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const StringEntry* e = table.find(ids[i].c_str());
    benchmark::DoNotOptimize(e);
    found += e != nullptr;
    if (++i == ids.size()) i = 0;
  }
  state.counters["found"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void load(benchmark::State& state, const Inputs& in) {
  ResourceFile file;
  for (auto _ : state) {
    file.getStringTable().clear();
    file.load(in.path.c_str());
    benchmark::DoNotOptimize(file.getStringTable().count());
  }
  state.counters["heap/payload"] =
      static_cast<double>(file.getStringTable().memoryUsage()) /
      static_cast<double>(in.fileSize);
  state.SetBytesProcessed(state.iterations() * in.fileSize);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace
}  // namespace kiv::bench

int main(int argc, char** argv) {
  using namespace kiv::bench;
  if (!startBenchmarks(&argc, argv)) return 1;

  kiv::test::TempDir dir("bench");
  Inputs in;
  in.path = kiv::test::widePath(dir.path() / "bench.kivLang");
  kiv::writeLangFile(in.path.c_str(), makeBenchContent(kRecords));
  in.smallPath = kiv::test::widePath(dir.path() / "small.kivLang");
  kiv::writeLangFile(in.smallPath.c_str(), makeBenchContent(kSmallRecords));
  in.fileSize = static_cast<std::int64_t>(
      std::filesystem::file_size(dir.path() / "bench.kivLang"));
  for (int i = 0; i < kRecords; ++i) {
    in.hits.push_back(benchId(i));
    in.misses.push_back(benchMissingId(i));
  }
  for (int i = 0; i < kSmallRecords; ++i) in.smallHits.push_back(benchId(i));
  std::mt19937 rng(7);
  std::shuffle(in.smallHits.begin(), in.smallHits.end(), rng);
  std::shuffle(in.hits.begin(), in.hits.end(), rng);
  std::shuffle(in.misses.begin(), in.misses.end(), rng);

  benchmark::RegisterBenchmark(
      "StringTable/lookupHit",
      [&](benchmark::State& s) { lookup(s, in.path, in.hits); });
  benchmark::RegisterBenchmark(
      "StringTable/lookupMiss",
      [&](benchmark::State& s) { lookup(s, in.path, in.misses); });
  benchmark::RegisterBenchmark(
      "StringTable/lookupHitSmall",
      [&](benchmark::State& s) { lookup(s, in.smallPath, in.smallHits); });
  benchmark::RegisterBenchmark("ResourceFile/load100k",
                               [&](benchmark::State& s) { load(s, in); })
      ->Unit(benchmark::kMillisecond);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
