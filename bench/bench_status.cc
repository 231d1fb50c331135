// SPDX-License-Identifier: MIT
// kivlang status over a large catalog: 500 language files of 2,000
// messages each, against a reference of the same ids, every file read
// whole and compared. A team runs it in CI on every change, so it must stay
// well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "commands/commands.h"
#include "commands/status_report.h"
#include "lang_file_generator.h"
#include "resfile/lang_file_writer.h"

namespace {

constexpr int kFiles = 500;
constexpr int kMessages = 2000;

void BM_StatusOfCatalog(benchmark::State& state) {
  kiv::bench::BenchTempDir dir;
  kiv::LangFileContent content = kiv::bench::makeBenchContent(kMessages);
  kiv::writeLangFile(
      kiv::test::widePath(dir.path() / "reference.kivLang").c_str(), content);
  std::filesystem::create_directory(dir.path() / "lang");
  for (int i = 0; i < kFiles; ++i) {
    // Every tenth file lacks a tenth of its translations.
    if (i % 10 == 0) {
      for (std::size_t r = 0; r < content.tables[0].records.size(); r += 10) {
        content.tables[0].records[r].localString.reset();
      }
    }
    const std::string tag = "x" + std::to_string(i);
    content.lang.tagText.assign(std::u16string(tag.begin(), tag.end()).c_str());
    const auto path = dir.path() / "lang" / ("app_" + tag + ".kivLang");
    kiv::writeLangFile(path.u16string().c_str(), content);
  }
  kiv::tool::StatusOptions options;
  options.catalog.directory = (dir.path() / "lang").string();
  options.catalog.prefix = "app_";
  options.against = (dir.path() / "reference.kivLang").string();
  for (auto _ : state) {
    auto rows = kiv::tool::collectStatus(options);
    benchmark::DoNotOptimize(rows.data());
    if (rows.size() != kFiles) state.SkipWithError("wrong row count");
  }
  state.counters["files"] = kFiles;
  state.counters["messages"] = kFiles * kMessages;
}
BENCHMARK(BM_StatusOfCatalog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
