// SPDX-License-Identifier: MIT
// The library's figures beside their references, measured in one run on the
// same strings:
//   Lookup/short: 100,000 short dotted ids through kivLangMan_getLocalString,
//     against dgettext on a catalog that msgfmt made from the same strings
//     and against std::unordered_map<std::u16string, std::u16string>;
//   Lookup/long: every msgid of coreutils' German catalog, against dgettext
//     on the original catalog, against the string-table hash alone and
//     against that hash and one comparison with a stored copy of the id
//     (the floor of a hashed lookup);
//   Lookup/short/hash_and_compare: the same floor for the short ids, their
//     stored copies packed closer than any language file packs its ids;
//   Lookup/missing: ids that the file lacks, against the same two;
//   Lookup/fallback: the short ids on a manager whose current language
//     lacks them and whose fallback has them, against a miss in a manager
//     of the first file and a hit in one of the second;
//   Load: kivLangMan_setCurrentLang of the 100,000-record file, against
//     reading the file whole and making the same std::u16strings;
//   Load/floor: one read of the file and every id hashed where it lies;
//   Scan: kivLangMan_create over 200 language files, against opening each
//     file and reading its first 4 KiB;
//   FindLocalFile: kivLangMan_findLocalFile among 2,000 companion files,
//     against listing the directory once.
// Qt's QTranslator::translate (source text in, QString out) over a .qm that
// lconvert and lrelease made, and ICU's ures_getStringByKey over a bundle
// that genrb made, stand beside the short and the long hits and the misses
// (ICU for the short ids only: its keys must be invariant ASCII). Before a
// Qt or ICU contender is timed, its answer to every id is checked against
// the library's. Every lookup contender walks the same ids in the same
// shuffled order. At the end a table gives each figure, its reference and
// their ratio.
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "baseline_load.h"
#include "bench_support.h"
#include "compare_inputs.h"
#include "comparison_reporter.h"
#include "icu_bundle.h"
#include "kiv_lang.h"
#include "qt_catalog.h"
#include "resfile/string_hash.h"

#ifndef KIV_BENCH_KIVLANG
#define KIV_BENCH_KIVLANG ""
#endif

namespace kiv::bench {
namespace {

constexpr char16_t kFallback[] = u"(fallback)";

void finishLookups(benchmark::State& state, std::int64_t found) {
  state.counters["found"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

// Times getLocalString of `keys` in turn on `h`; answers the hits.
std::int64_t timeLookups(benchmark::State& state, kivLangManHandle h,
                         const std::vector<std::u16string>& keys) {
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const kivChar* s = kivLangMan_getLocalString(h, keys[i].c_str(), kFallback);
    benchmark::DoNotOptimize(s);
    found += s != kFallback;
    if (++i == keys.size()) i = 0;
  }
  return found;
}

void kivLookup(benchmark::State& state, const std::filesystem::path& dir,
               const IdOrder& ids, const std::string& problem = {}) {
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  Manager man(dir);
  if (!man.ok()) return state.SkipWithError("the language file did not load");
  finishLookups(state, timeLookups(state, man.get(), ids.wide));
}

void gettextLookup(benchmark::State& state, const char* domain,
                   const IdOrder& ids, const std::string& problem) {
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  const std::vector<std::string>& keys = ids.narrow;
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const char* id = keys[i].c_str();
    const char* s = dgettext(domain, id);
    benchmark::DoNotOptimize(s);
    found += s != id;
    if (++i == keys.size()) i = 0;
  }
  finishLookups(state, found);
}

// The library's answer to every id of `ids` (null for a miss), for the
// peers' answers to be checked against.
std::vector<const kivChar*> kivAnswers(const Manager& man, const IdOrder& ids) {
  std::vector<const kivChar*> out;
  out.reserve(ids.wide.size());
  for (const std::u16string& id : ids.wide) {
    out.push_back(kivLangMan_getLocalString(man.get(), id.c_str(), nullptr));
  }
  return out;
}

// Whether a peer's answer (null for a miss) equals the library's: the same
// units up to the library's terminator (a plural message answers its first
// form in both).
bool sameAnswer(const kivChar* kiv, const char16_t* peer, std::size_t units) {
  if (kiv == nullptr || peer == nullptr)
    return kiv == nullptr && peer == nullptr;
  return std::u16string_view(reinterpret_cast<const char16_t*>(kiv)) ==
         std::u16string_view(peer, units);
}

void qtLookup(benchmark::State& state, const std::filesystem::path& dir,
              const std::filesystem::path& qm, const IdOrder& ids,
              const std::string& problem) {
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  const QtCatalog qt(qm);
  if (!qt.ok()) return state.SkipWithError("QTranslator did not load the .qm");
  const std::vector<QtQuery> queries = qtQueries(ids.narrow);
  {
    Manager man(dir);
    if (!man.ok()) return state.SkipWithError("the language file did not load");
    const std::vector<const kivChar*> expected = kivAnswers(man, ids);
    for (std::size_t i = 0; i < queries.size(); ++i) {
      // The empty id is the catalog's header, which a .qm does not keep.
      if (ids.narrow[i].empty()) continue;
      const QString s = qt.translate(queries[i]);
      if (!sameAnswer(expected[i],
                      s.isNull() ? nullptr
                                 : reinterpret_cast<const char16_t*>(s.utf16()),
                      static_cast<std::size_t>(s.size()))) {
        const std::string why = "Qt answers otherwise for " + ids.narrow[i];
        return state.SkipWithError(why.c_str());
      }
    }
  }
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const QString s = qt.translate(queries[i]);
    benchmark::DoNotOptimize(s.constData());
    found += !s.isNull();
    if (++i == queries.size()) i = 0;
  }
  finishLookups(state, found);
}

void icuLookup(benchmark::State& state, const CompareInputs& in,
               const IdOrder& ids) {
  if (!in.icuProblem.empty()) return state.SkipWithError(in.icuProblem.c_str());
  const IcuBundle icu(in.icuDir);
  if (!icu.ok()) return state.SkipWithError("ures_open did not open de.res");
  const std::vector<std::string>& keys = ids.narrow;
  {
    Manager man(in.shortDir);
    if (!man.ok()) return state.SkipWithError("the language file did not load");
    const std::vector<const kivChar*> expected = kivAnswers(man, ids);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::int32_t length = 0;
      const UChar* s = icu.find(keys[i].c_str(), &length);
      if (!sameAnswer(expected[i], reinterpret_cast<const char16_t*>(s),
                      static_cast<std::size_t>(length))) {
        const std::string why = "ICU answers otherwise for " + keys[i];
        return state.SkipWithError(why.c_str());
      }
    }
  }
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    std::int32_t length;
    const UChar* s = icu.find(keys[i].c_str(), &length);
    benchmark::DoNotOptimize(s);
    found += s != nullptr;
    if (++i == keys.size()) i = 0;
  }
  finishLookups(state, found);
}

// Hits answered by the second language: the current one (fr-fr) lacks
// every id, the fallback (de-de) has it.
void kivFallbackLookup(benchmark::State& state, const CompareInputs& in) {
  const std::u16string dir = in.chainDir.u16string();
  kivLangManHandle h = kivLangMan_create(dir.c_str(), kBenchPrefix, nullptr);
  const std::int32_t fr = kivLangMan_findLangWithMatchingID(h, u"fr-fr");
  const std::int32_t de = kivLangMan_findLangWithMatchingID(h, u"de-de");
  if (h == nullptr || fr < 0 || de < 0 ||
      kivLangMan_setCurrentLang(h, fr) != 1 ||
      kivLangMan_setFallbackLangs(h, &de, 1) != 1) {
    kivLangMan_destroy(h);
    return state.SkipWithError("the fallback chain did not load");
  }
  const std::int64_t found = timeLookups(state, h, in.shortHits.wide);
  kivLangMan_destroy(h);
  finishLookups(state, found);
}

// The same ids, each looked up in a manager of the fr-fr file alone (a
// miss) and then in one of the de-de file alone (the hit): the two probes
// that the chain's answer cannot do without.
void missThenHit(benchmark::State& state, const CompareInputs& in) {
  Manager other(in.otherDir);
  Manager german(in.shortDir);
  if (!other.ok() || !german.ok()) {
    return state.SkipWithError("the language files did not load");
  }
  const std::vector<std::u16string>& keys = in.shortHits.wide;
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const kivChar* miss =
        kivLangMan_getLocalString(other.get(), keys[i].c_str(), nullptr);
    const kivChar* s = kivLangMan_getLocalString(
        german.get(), keys[i].c_str(), miss == nullptr ? kFallback : miss);
    benchmark::DoNotOptimize(s);
    found += s != kFallback;
    if (++i == keys.size()) i = 0;
  }
  finishLookups(state, found);
}

void mapLookup(benchmark::State& state, const CompareInputs& in,
               const IdOrder& ids) {
  const std::vector<std::u16string>& keys = ids.wide;
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const auto it = in.shortMap.find(keys[i]);
    const char16_t* s =
        it == in.shortMap.end() ? kFallback : it->second.c_str();
    benchmark::DoNotOptimize(s);
    found += s != kFallback;
    if (++i == keys.size()) i = 0;
  }
  finishLookups(state, found);
}

void hashOnly(benchmark::State& state, const IdOrder& ids,
              const std::string& problem) {
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  const std::vector<std::u16string>& keys = ids.wide;
  std::size_t i = 0;
  for (auto _ : state) {
    std::uint32_t h = hashString(keys[i].c_str());
    benchmark::DoNotOptimize(h);
    if (++i == keys.size()) i = 0;
  }
  finishLookups(state, 0);
}

// The floor of any hashed lookup whose id must be compared: the id hashed
// with the table's hash, then compared with a stored copy of itself, the
// copies laid out in an order of their own (sorted, as a file's records
// follow no visiting order), no table in between.
void hashAndCompare(benchmark::State& state, const IdOrder& ids,
                    const std::string& problem) {
  if (!problem.empty()) return state.SkipWithError(problem.c_str());
  const std::vector<std::u16string>& keys = ids.wide;
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::u16string> stored(keys.size());
  for (std::size_t i : order) stored[i] = keys[i];
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    std::size_t length;
    const std::uint32_t h = hashStringLength(keys[i].c_str(), &length);
    benchmark::DoNotOptimize(h);
    const std::u16string& s = stored[i];
    found += s.size() == length &&
             std::memcmp(s.data(), keys[i].data(), 2 * length) == 0;
    if (++i == keys.size()) i = 0;
  }
  finishLookups(state, found);
}

void kivLoad(benchmark::State& state, const CompareInputs& in) {
  Manager man(in.shortDir);
  if (!man.ok()) return state.SkipWithError("the language file did not load");
  for (auto _ : state) {
    if (kivLangMan_setCurrentLang(man.get(), 0) != 1) {
      return state.SkipWithError("setCurrentLang failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * in.shortFileSize);
}

void baselineLoadBench(benchmark::State& state, const CompareInputs& in) {
  std::vector<BaselineRecord> records;
  for (auto _ : state) {
    if (!baselineLoad(in.shortFile, records)) {
      return state.SkipWithError("the baseline could not read the file");
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(state.iterations() * in.shortFileSize);
}

void floorLoadBench(benchmark::State& state, const CompareInputs& in) {
  for (auto _ : state) {
    std::uint32_t ids = 0, sum = 0;
    if (!floorLoad(in.shortFile, &ids, &sum) ||
        ids != CompareInputs::kRecords) {
      return state.SkipWithError("the floor could not read the file");
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * in.shortFileSize);
}

void kivScan(benchmark::State& state, const CompareInputs& in) {
  const std::u16string dir = in.catalogDir.u16string();
  for (auto _ : state) {
    kivLangManHandle h =
        kivLangMan_create(dir.c_str(), CompareInputs::kPrefix, nullptr);
    if (h == nullptr ||
        kivLangMan_getLangCount(h) != CompareInputs::kCatalogFiles) {
      kivLangMan_destroy(h);
      return state.SkipWithError("the catalog scan missed files");
    }
    kivLangMan_destroy(h);
  }
  state.SetItemsProcessed(state.iterations() * CompareInputs::kCatalogFiles);
}

void baselineScan(benchmark::State& state, const CompareInputs& in) {
  std::vector<char> head(4096);
  for (auto _ : state) {
    int files = 0;
    for (const auto& item :
         std::filesystem::directory_iterator(in.catalogDir)) {
      const std::string name = item.path().filename().string();
      if (name.rfind("kivbench_", 0) != 0) continue;
      std::FILE* f = std::fopen(item.path().c_str(), "rb");
      if (!f) continue;
      files += std::fread(head.data(), 1, head.size(), f) > 16;
      std::fclose(f);
    }
    if (files != CompareInputs::kCatalogFiles) {
      return state.SkipWithError("the baseline scan missed files");
    }
  }
  state.SetItemsProcessed(state.iterations() * CompareInputs::kCatalogFiles);
}

void kivFindLocalFile(benchmark::State& state, const CompareInputs& in) {
  Manager man(in.oneLangDir);
  if (!man.ok()) return state.SkipWithError("the language file did not load");
  const std::u16string dir = in.companionDir.u16string();
  for (auto _ : state) {
    const kivChar* path = kivLangMan_findLocalFile(
        man.get(), dir.c_str(), u"manual_", u".chm", nullptr);
    if (path == nullptr) return state.SkipWithError("no companion file found");
    benchmark::DoNotOptimize(path);
  }
}

void baselineListing(benchmark::State& state, const CompareInputs& in) {
  for (auto _ : state) {
    int matches = 0;
    for (const auto& item :
         std::filesystem::directory_iterator(in.companionDir)) {
      const std::string name = item.path().filename().string();
      matches += name.rfind("manual_de", 0) == 0;
    }
    benchmark::DoNotOptimize(matches);
  }
}

std::vector<Comparison> comparisons() {
  return {
      {"short ids, hits", "Lookup/short/kiv_lang", "Lookup/short/dgettext",
       1.0 / 3, "at least 3x faster (ratio <= 0.333)"},
      {"short ids, hits", "Lookup/short/kiv_lang", "Lookup/short/unordered_map",
       1.25, "ratio <= 1.25"},
      {"short ids, hits", "Lookup/short/kiv_lang", "Lookup/short/qt", 0.4,
       "at least 2.5x faster (ratio <= 0.4)"},
      {"short ids, hits", "Lookup/short/kiv_lang", "Lookup/short/icu", 0.4,
       "at least 2.5x faster (ratio <= 0.4)"},
      {"short ids, hits", "Lookup/short/kiv_lang",
       "Lookup/short/hash_and_compare", 0, ""},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/dgettext", 1.0 / 1.2,
       "at least 1.2x faster (ratio <= 0.833)"},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/hash_only", 0, ""},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/hash_and_compare", 1.3,
       "ratio <= 1.3 (floor: the id hashed and compared once)"},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang", "Lookup/long/qt",
       1.0 / 3, "at least 3x faster (ratio <= 0.333)"},
      {"short ids, hits in the second language", "Lookup/fallback/kiv_lang",
       "Lookup/fallback/miss_then_hit", 1.0,
       "at most one probe more than a hit (ratio <= 1)"},
      {"short ids, misses", "Lookup/missing/kiv_lang",
       "Lookup/missing/dgettext", 0, ""},
      {"short ids, misses", "Lookup/missing/kiv_lang",
       "Lookup/missing/unordered_map", 0, ""},
      {"short ids, misses", "Lookup/missing/kiv_lang", "Lookup/missing/qt", 0,
       ""},
      {"short ids, misses", "Lookup/missing/kiv_lang", "Lookup/missing/icu", 0,
       ""},
      {"load of 100,000 records", "Load/kiv_lang", "Load/baseline", 2.0,
       "ratio <= 2"},
      {"load of 100,000 records", "Load/kiv_lang", "Load/floor", 1.5,
       "ratio <= 1.5 (floor: one read, ids hashed in place)"},
      {"catalog scan, 200 files", "Scan/kiv_lang", "Scan/baseline", 1.3,
       "ratio <= 1.3"},
      {"findLocalFile, 2,000 files", "FindLocalFile/kiv_lang",
       "FindLocalFile/listing", 0, ""},
  };
}

}  // namespace
}  // namespace kiv::bench

int main(int argc, char** argv) {
  using namespace kiv::bench;
  if (!startBenchmarks(&argc, argv)) return 1;

  CompareInputs in;
  prepareInputs(in, KIV_BENCH_KIVLANG);
  const CompareInputs& c = in;

  auto reg = [](const char* name, auto fn) {
    return benchmark::RegisterBenchmark(name, fn);
  };
  reg("Lookup/short/kiv_lang",
      [&](benchmark::State& s) { kivLookup(s, c.shortDir, c.shortHits); });
  reg("Lookup/short/dgettext", [&](benchmark::State& s) {
    gettextLookup(s, CompareInputs::kShortDomain, c.shortHits,
                  c.gettextProblem);
  });
  reg("Lookup/short/unordered_map",
      [&](benchmark::State& s) { mapLookup(s, c, c.shortHits); });
  reg("Lookup/short/qt", [&](benchmark::State& s) {
    qtLookup(s, c.shortDir, c.shortQm, c.shortHits, c.qtProblem);
  });
  reg("Lookup/short/icu",
      [&](benchmark::State& s) { icuLookup(s, c, c.shortHits); });
  reg("Lookup/long/kiv_lang", [&](benchmark::State& s) {
    kivLookup(s, c.longDir, c.longHits, c.longProblem);
  });
  reg("Lookup/long/dgettext", [&](benchmark::State& s) {
    gettextLookup(s, CompareInputs::kLongDomain, c.longHits,
                  c.longProblem.empty() ? c.gettextProblem : c.longProblem);
  });
  reg("Lookup/long/hash_only",
      [&](benchmark::State& s) { hashOnly(s, c.longHits, c.longProblem); });
  reg("Lookup/long/hash_and_compare", [&](benchmark::State& s) {
    hashAndCompare(s, c.longHits, c.longProblem);
  });
  reg("Lookup/short/hash_and_compare",
      [&](benchmark::State& s) { hashAndCompare(s, c.shortHits, {}); });
  reg("Lookup/long/qt", [&](benchmark::State& s) {
    qtLookup(s, c.longDir, c.longQm, c.longHits,
             c.longProblem.empty() ? c.longQtProblem : c.longProblem);
  });
  reg("Lookup/fallback/kiv_lang",
      [&](benchmark::State& s) { kivFallbackLookup(s, c); });
  reg("Lookup/fallback/miss_then_hit",
      [&](benchmark::State& s) { missThenHit(s, c); });
  reg("Lookup/missing/kiv_lang",
      [&](benchmark::State& s) { kivLookup(s, c.shortDir, c.shortMisses); });
  reg("Lookup/missing/dgettext", [&](benchmark::State& s) {
    gettextLookup(s, CompareInputs::kShortDomain, c.shortMisses,
                  c.gettextProblem);
  });
  reg("Lookup/missing/unordered_map",
      [&](benchmark::State& s) { mapLookup(s, c, c.shortMisses); });
  reg("Lookup/missing/qt", [&](benchmark::State& s) {
    qtLookup(s, c.shortDir, c.shortQm, c.shortMisses, c.qtProblem);
  });
  reg("Lookup/missing/icu",
      [&](benchmark::State& s) { icuLookup(s, c, c.shortMisses); });
  // The benchmarks over the prepared files, each with the unit its figures
  // read best in.
  using FileBench = void (*)(benchmark::State&, const CompareInputs&);
  const struct {
    const char* name;
    FileBench run;
    benchmark::TimeUnit unit;
  } kFileBenches[] = {
      {"Load/kiv_lang", kivLoad, benchmark::kMillisecond},
      {"Load/baseline", baselineLoadBench, benchmark::kMillisecond},
      {"Load/floor", floorLoadBench, benchmark::kMillisecond},
      {"Scan/kiv_lang", kivScan, benchmark::kMicrosecond},
      {"Scan/baseline", baselineScan, benchmark::kMicrosecond},
      {"FindLocalFile/kiv_lang", kivFindLocalFile, benchmark::kMicrosecond},
      {"FindLocalFile/listing", baselineListing, benchmark::kMicrosecond},
  };
  for (const auto& bench : kFileBenches) {
    const FileBench run = bench.run;
    reg(bench.name, [&c, run](benchmark::State& s) {
      run(s, c);
    })->Unit(bench.unit);
  }

  ComparisonReporter reporter(comparisons());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
