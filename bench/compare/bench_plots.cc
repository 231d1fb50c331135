// SPDX-License-Identifier: MIT
// The series behind the plots of docs/performance.md, for tables of 1,000 to
// 1,000,000 records (the generated strings of lang_file_generator.h):
//   Plot/load/<contender>/<records>: kivLangMan_setCurrentLang of the file;
//     the floor (floorLoad: one read, every id hashed in place); gettext's
//     open of a .mo of the same strings and its first dgettext (a domain
//     gettext has not seen yet each time: one hard link of the catalog per
//     iteration); QTranslator::load of a .qm of the same strings and its
//     first translate; ures_open of an ICU bundle of the same strings and
//     its first ures_getStringByKey (a directory ICU has not opened yet
//     each time: one hard link of the bundle per iteration, since ICU keeps
//     what it opened);
//   Plot/lookup/<contender>/<records>: one hit per iteration, ids in one
//     shuffled order, through kivLangMan_getLocalString, dgettext,
//     QTranslator::translate, ures_getStringByKey and std::unordered_map.
// bench/plot_figures.py turns the JSON output into the SVG plots:
//   kiv_bench_plots --benchmark_format=json --benchmark_out=plots.json
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "baseline_load.h"
#include "bench_support.h"
#include "gettext_catalog.h"
#include "icu_bundle.h"
#include "kiv_lang.h"
#include "lang_file_generator.h"
#include "qt_catalog.h"
#include "resfile/lang_file_writer.h"
#include "support/utf_text.h"

namespace kiv::bench {
namespace {

constexpr int kSizes[] = {1000, 10000, 100000, 1000000};
// gettext never forgets a domain: each load iteration takes a new one.
constexpr int kGettextLoads = 40;

struct SizeInputs {
  int records = 0;
  std::filesystem::path dir;  // the language file alone
  std::string file;
  std::filesystem::path localeRoot;
  std::string domain;
  std::string problem;  // empty when the gettext contenders can run
  std::filesystem::path qm;
  std::string qtProblem;             // empty when the Qt contenders can run
  std::filesystem::path icuRoot;     // icu_<k>/de.res for each load iteration k
  std::string icuProblem;            // empty when the ICU contenders can run
  std::vector<std::u16string> wide;  // ids, shuffled
  std::vector<std::string> narrow;   // the same ids, UTF-8
  std::unordered_map<std::u16string, std::u16string> map;
};

std::unique_ptr<SizeInputs> prepare(const std::filesystem::path& root,
                                    int records) {
  auto in = std::make_unique<SizeInputs>();
  in->records = records;
  const std::string tag = std::to_string(records);
  in->dir = root / ("kiv_" + tag);
  std::filesystem::create_directories(in->dir);
  in->file = (in->dir / "kivbench_de-de.kivLang").string();
  std::fprintf(stderr, "%d records: language file, catalog\n", records);
  {
    LangFileContent content = makeBenchContent(records);
    writeLangFile(std::filesystem::path(in->file).u16string().c_str(), content);
  }
  const std::vector<BenchText> texts = makeBenchTexts(records);
  std::vector<PoMessage> messages;
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937 rng(static_cast<unsigned>(records));
  std::shuffle(order.begin(), order.end(), rng);
  for (const BenchText& t : texts) {
    messages.push_back({test::toUtf8(t.id), test::toUtf8(t.local)});
    in->map.emplace(t.id, t.local);
  }
  for (std::size_t i : order) {
    in->wide.push_back(texts[i].id);
    in->narrow.push_back(test::toUtf8(texts[i].id));
  }
  std::fprintf(stderr, "%d records: .qm, ICU bundle\n", records);
  const std::filesystem::path po = root / ("qt_" + tag + ".po");
  in->qm = root / ("qt_" + tag + ".qm");
  in->qtProblem = writePoFile(po, messages);
  if (in->qtProblem.empty()) in->qtProblem = buildQmCatalog(po, in->qm);
  in->icuRoot = root / ("icu_" + tag);
  const std::filesystem::path first = in->icuRoot / "0";
  in->icuProblem = buildIcuBundle(first, messages);
  for (int k = 1; in->icuProblem.empty() && k < kGettextLoads; ++k) {
    const std::filesystem::path dir = in->icuRoot / std::to_string(k);
    std::filesystem::create_directories(dir);
    std::filesystem::create_hard_link(first / "de.res", dir / "de.res");
  }
  in->localeRoot = root / ("locale_" + tag);
  in->domain = "kivplot" + tag;
  in->problem = buildMoCatalog(in->localeRoot, in->domain, messages);
  if (in->problem.empty()) {
    // One name per load iteration, all the same catalog.
    const std::filesystem::path dir = in->localeRoot / "de" / "LC_MESSAGES";
    for (int k = 0; k < kGettextLoads; ++k) {
      const std::string name = in->domain + "_" + std::to_string(k);
      std::filesystem::create_hard_link(dir / (in->domain + ".mo"),
                                        dir / (name + ".mo"));
      bindtextdomain(name.c_str(), in->localeRoot.string().c_str());
    }
  }
  return in;
}

void kivLoad(benchmark::State& state, const SizeInputs& in) {
  Manager man(in.dir);
  if (!man.ok()) return state.SkipWithError("the language file did not load");
  for (auto _ : state) {
    if (kivLangMan_setCurrentLang(man.get(), 0) != 1) {
      return state.SkipWithError("setCurrentLang failed");
    }
  }
}

void floorLoadBench(benchmark::State& state, const SizeInputs& in) {
  for (auto _ : state) {
    std::uint32_t ids = 0, sum = 0;
    if (!floorLoad(in.file, &ids, &sum) ||
        ids != static_cast<std::uint32_t>(in.records)) {
      return state.SkipWithError("the floor could not read the file");
    }
    benchmark::DoNotOptimize(sum);
  }
}

void gettextLoad(benchmark::State& state, const SizeInputs& in) {
  if (!in.problem.empty()) return state.SkipWithError(in.problem.c_str());
  int k = 0;
  for (auto _ : state) {
    const std::string name = in.domain + "_" + std::to_string(k++);
    const char* id = in.narrow[0].c_str();
    const char* s = dgettext(name.c_str(), id);
    if (s == id) return state.SkipWithError("dgettext found nothing");
    benchmark::DoNotOptimize(s);
  }
}

void qtLoad(benchmark::State& state, const SizeInputs& in) {
  if (!in.qtProblem.empty()) return state.SkipWithError(in.qtProblem.c_str());
  const QtQuery query = qtQueries({in.narrow[0]})[0];
  for (auto _ : state) {
    const QtCatalog qt(in.qm);
    const QString s = qt.ok() ? qt.translate(query) : QString();
    if (s.isNull()) return state.SkipWithError("Qt found nothing");
    benchmark::DoNotOptimize(s.constData());
  }
}

void icuLoad(benchmark::State& state, const SizeInputs& in) {
  if (!in.icuProblem.empty()) {
    return state.SkipWithError(in.icuProblem.c_str());
  }
  int k = 0;
  for (auto _ : state) {
    const IcuBundle icu(in.icuRoot / std::to_string(k++));
    std::int32_t length = 0;
    const UChar* s =
        icu.ok() ? icu.find(in.narrow[0].c_str(), &length) : nullptr;
    if (s == nullptr) return state.SkipWithError("ICU found nothing");
    benchmark::DoNotOptimize(s);
  }
}

void qtLookup(benchmark::State& state, const SizeInputs& in) {
  if (!in.qtProblem.empty()) return state.SkipWithError(in.qtProblem.c_str());
  const QtCatalog qt(in.qm);
  if (!qt.ok()) return state.SkipWithError("QTranslator did not load the .qm");
  const std::vector<QtQuery> queries = qtQueries(in.narrow);
  std::size_t i = 0;
  for (auto _ : state) {
    const QString s = qt.translate(queries[i]);
    benchmark::DoNotOptimize(s.constData());
    if (++i == queries.size()) i = 0;
  }
}

void icuLookup(benchmark::State& state, const SizeInputs& in) {
  if (!in.icuProblem.empty()) {
    return state.SkipWithError(in.icuProblem.c_str());
  }
  const IcuBundle icu(in.icuRoot / "0");
  if (!icu.ok()) return state.SkipWithError("ures_open did not open de.res");
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t length;
    const UChar* s = icu.find(in.narrow[i].c_str(), &length);
    benchmark::DoNotOptimize(s);
    if (++i == in.narrow.size()) i = 0;
  }
}

void kivLookup(benchmark::State& state, const SizeInputs& in) {
  Manager man(in.dir);
  if (!man.ok()) return state.SkipWithError("the language file did not load");
  std::size_t i = 0;
  for (auto _ : state) {
    const kivChar* s =
        kivLangMan_getLocalString(man.get(), in.wide[i].c_str(), nullptr);
    benchmark::DoNotOptimize(s);
    if (++i == in.wide.size()) i = 0;
  }
}

void gettextLookup(benchmark::State& state, const SizeInputs& in) {
  if (!in.problem.empty()) return state.SkipWithError(in.problem.c_str());
  std::size_t i = 0;
  for (auto _ : state) {
    const char* s = dgettext(in.domain.c_str(), in.narrow[i].c_str());
    benchmark::DoNotOptimize(s);
    if (++i == in.narrow.size()) i = 0;
  }
}

void mapLookup(benchmark::State& state, const SizeInputs& in) {
  std::size_t i = 0;
  for (auto _ : state) {
    const auto it = in.map.find(in.wide[i]);
    const char16_t* s = it == in.map.end() ? nullptr : it->second.c_str();
    benchmark::DoNotOptimize(s);
    if (++i == in.wide.size()) i = 0;
  }
}

}  // namespace
}  // namespace kiv::bench

int main(int argc, char** argv) {
  using namespace kiv::bench;
  if (!startBenchmarks(&argc, argv)) return 1;
  BenchTempDir temp;
  const std::string localeProblem = selectGermanLocale();
  std::vector<std::unique_ptr<SizeInputs>> inputs;
  for (int records : kSizes) {
    inputs.push_back(prepare(temp.path(), records));
    if (!localeProblem.empty()) inputs.back()->problem = localeProblem;
  }
  for (const auto& p : inputs) {
    const SizeInputs& in = *p;
    const std::string n = "/" + std::to_string(in.records);
    benchmark::RegisterBenchmark(("Plot/load/kiv_lang" + n).c_str(),
                                 [&in](benchmark::State& s) { kivLoad(s, in); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        ("Plot/load/floor" + n).c_str(),
        [&in](benchmark::State& s) { floorLoadBench(s, in); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        ("Plot/load/gettext" + n).c_str(),
        [&in](benchmark::State& s) { gettextLoad(s, in); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kGettextLoads);
    benchmark::RegisterBenchmark(("Plot/load/qt" + n).c_str(),
                                 [&in](benchmark::State& s) { qtLoad(s, in); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Plot/load/icu" + n).c_str(),
                                 [&in](benchmark::State& s) { icuLoad(s, in); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kGettextLoads);
    benchmark::RegisterBenchmark(
        ("Plot/lookup/kiv_lang" + n).c_str(),
        [&in](benchmark::State& s) { kivLookup(s, in); });
    benchmark::RegisterBenchmark(
        ("Plot/lookup/qt" + n).c_str(),
        [&in](benchmark::State& s) { qtLookup(s, in); });
    benchmark::RegisterBenchmark(
        ("Plot/lookup/icu" + n).c_str(),
        [&in](benchmark::State& s) { icuLookup(s, in); });
    benchmark::RegisterBenchmark(
        ("Plot/lookup/dgettext" + n).c_str(),
        [&in](benchmark::State& s) { gettextLookup(s, in); });
    benchmark::RegisterBenchmark(
        ("Plot/lookup/unordered_map" + n).c_str(),
        [&in](benchmark::State& s) { mapLookup(s, in); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
