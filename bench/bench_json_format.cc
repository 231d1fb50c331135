// SPDX-License-Identifier: MIT
// The kivlang JSON form: dump (formatJsonContent) and build's parse
// (parseJsonContent) of one string table of 10,000 to 1,000,000 strings.
// Both must grow linearly with the number of strings; the fitted
// complexity is reported beside the times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "formats/json_reader.h"
#include "formats/json_writer.h"

namespace kiv::bench {
namespace {

WBuffer text(const std::u16string& units) {
  WBuffer buffer;
  buffer.assignUnits(units.data(), static_cast<std::uint32_t>(units.size()));
  return buffer;
}

LangFileContent contentOf(std::int64_t count) {
  LangFileContent content;
  content.hasLang = true;
  content.lang.tagText = text(u"de");
  StringTablePart table;
  table.records.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    StringRecord r;
    r.id = text(u"message." + std::u16string(n.begin(), n.end()));
    r.localString = text(u"Ein Text mit \u00fcblichem Inhalt, Nummer " +
                         std::u16string(n.begin(), n.end()));
    // Every tenth record has a default string: the object form.
    if (i % 10 == 0) r.defaultString = text(u"A text");
    table.records.push_back(std::move(r));
  }
  content.tables.push_back(std::move(table));
  return content;
}

void BM_JsonDump(benchmark::State& state) {
  const LangFileContent content = contentOf(state.range(0));
  for (auto _ : state) {
    std::string json = tool::formatJsonContent(content);
    benchmark::DoNotOptimize(json.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonDump)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_JsonParse(benchmark::State& state) {
  const std::string json = tool::formatJsonContent(contentOf(state.range(0)));
  for (auto _ : state) {
    LangFileContent content = tool::parseJsonContent(json, "bench.json");
    benchmark::DoNotOptimize(content.tables.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonParse)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace kiv::bench
BENCHMARK_MAIN();
