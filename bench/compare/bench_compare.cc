// SPDX-License-Identifier: MIT
// The library's figures beside their references, measured in one run on the
// same strings:
//   Lookup/short: 100,000 short dotted ids through kivLangMan_getLocalString,
//     against dgettext on a catalog that msgfmt made from the same strings
//     and against std::unordered_map<std::u16string, std::u16string>;
//   Lookup/long: every msgid of coreutils' German catalog, against dgettext
//     on the original catalog, against the string-table hash alone and
//     against that hash and one comparison with a stored copy of the id;
//   Lookup/long/hash_slot_compare: the same with the slot between the hash
//     and the copy that a table needs (an open-addressed array), the floor
//     of a hashed lookup;
//   Lookup/short/hash_and_compare: the hash and one comparison for the
//     short ids, their stored copies packed closer than any language file
//     packs its ids;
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
// shuffled order. At the end a table gives each figure, its reference,
// the ratio of their medians and their ratio in alternating rounds
// (passes.h). Every contender is one pass (passes.h), which both
// measurements run.
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "baseline_load.h"
#include "bench_support.h"
#include "compare_inputs.h"
#include "comparison_reporter.h"
#include "icu_bundle.h"
#include "kiv_lang.h"
#include "passes.h"
#include "qt_catalog.h"
#include "resfile/string_hash.h"

#ifndef KIV_BENCH_KIVLANG
#define KIV_BENCH_KIVLANG ""
#endif

namespace kiv::bench {
namespace {

constexpr char16_t kFallback[] = u"(fallback)";

// A MakePass that refuses with `problem` when that is set, else makes the
// pass with `make` (which may refuse too).
template <typename Make>
MakePass unless(std::string problem, Make make) {
  return [problem, make](std::string* why) -> Pass {
    if (!problem.empty()) {
      *why = problem;
      return {};
    }
    return make(why);
  };
}

// getLocalString of each id in turn on the manager's current language.
Pass kivPass(std::shared_ptr<Manager> man,
             const std::vector<std::u16string>& keys) {
  return cyclePass(keys.size(), [man, &keys](std::size_t i) {
    const kivChar* s =
        kivLangMan_getLocalString(man->get(), keys[i].c_str(), kFallback);
    benchmark::DoNotOptimize(s);
    return s != kFallback;
  });
}

MakePass kivLookups(const std::filesystem::path& dir, const IdOrder& ids,
                    const std::string& problem = {}) {
  return unless(problem, [&dir, &ids](std::string* why) -> Pass {
    auto man = std::make_shared<Manager>(dir);
    if (!man->ok()) {
      *why = "the language file did not load";
      return {};
    }
    return kivPass(man, ids.wide);
  });
}

MakePass gettextLookups(const char* domain, const IdOrder& ids,
                        const std::string& problem) {
  return unless(problem, [domain, &ids](std::string*) -> Pass {
    const std::vector<std::string>& keys = ids.narrow;
    return cyclePass(keys.size(), [domain, &keys](std::size_t i) {
      const char* id = keys[i].c_str();
      const char* s = dgettext(domain, id);
      benchmark::DoNotOptimize(s);
      return s != id;
    });
  });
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

MakePass qtLookups(const std::filesystem::path& dir,
                   const std::filesystem::path& qm, const IdOrder& ids,
                   const std::string& problem) {
  return unless(problem, [&dir, &qm, &ids](std::string* why) -> Pass {
    auto qt = std::make_shared<const QtCatalog>(qm);
    if (!qt->ok()) {
      *why = "QTranslator did not load the .qm";
      return {};
    }
    auto queries =
        std::make_shared<const std::vector<QtQuery>>(qtQueries(ids.narrow));
    Manager man(dir);
    if (!man.ok()) {
      *why = "the language file did not load";
      return {};
    }
    const std::vector<const kivChar*> expected = kivAnswers(man, ids);
    for (std::size_t i = 0; i < queries->size(); ++i) {
      // The empty id is the catalog's header, which a .qm does not keep.
      if (ids.narrow[i].empty()) continue;
      const QString s = qt->translate((*queries)[i]);
      if (!sameAnswer(expected[i],
                      s.isNull() ? nullptr
                                 : reinterpret_cast<const char16_t*>(s.utf16()),
                      static_cast<std::size_t>(s.size()))) {
        *why = "Qt answers otherwise for " + ids.narrow[i];
        return {};
      }
    }
    return cyclePass(queries->size(), [qt, queries](std::size_t i) {
      const QString s = qt->translate((*queries)[i]);
      benchmark::DoNotOptimize(s.constData());
      return !s.isNull();
    });
  });
}

MakePass icuLookups(const CompareInputs& in, const IdOrder& ids) {
  return unless(in.icuProblem, [&in, &ids](std::string* why) -> Pass {
    auto icu = std::make_shared<const IcuBundle>(in.icuDir);
    if (!icu->ok()) {
      *why = "ures_open did not open de.res";
      return {};
    }
    const std::vector<std::string>& keys = ids.narrow;
    Manager man(in.shortDir);
    if (!man.ok()) {
      *why = "the language file did not load";
      return {};
    }
    const std::vector<const kivChar*> expected = kivAnswers(man, ids);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::int32_t length = 0;
      const UChar* s = icu->find(keys[i].c_str(), &length);
      if (!sameAnswer(expected[i], reinterpret_cast<const char16_t*>(s),
                      static_cast<std::size_t>(length))) {
        *why = "ICU answers otherwise for " + keys[i];
        return {};
      }
    }
    return cyclePass(keys.size(), [icu, &keys](std::size_t i) {
      std::int32_t length;
      const UChar* s = icu->find(keys[i].c_str(), &length);
      benchmark::DoNotOptimize(s);
      return s != nullptr;
    });
  });
}

// Hits answered by the second language: the current one (fr-fr) lacks
// every id, the fallback (de-de) has it.
MakePass kivFallbackLookups(const CompareInputs& in) {
  return [&in](std::string* why) -> Pass {
    // The manager, destroyed with the last copy of the pass.
    struct Chain {
      explicit Chain(const std::u16string& dir)
          : h(kivLangMan_create(dir.c_str(), kBenchPrefix, nullptr)) {}
      ~Chain() { kivLangMan_destroy(h); }
      Chain(const Chain&) = delete;
      Chain& operator=(const Chain&) = delete;
      const kivLangManHandle h;
    };
    auto chain = std::make_shared<const Chain>(in.chainDir.u16string());
    const kivLangManHandle h = chain->h;
    const std::int32_t fr = kivLangMan_findLangWithMatchingID(h, u"fr-fr");
    const std::int32_t de = kivLangMan_findLangWithMatchingID(h, u"de-de");
    if (h == nullptr || fr < 0 || de < 0 ||
        kivLangMan_setCurrentLang(h, fr) != 1 ||
        kivLangMan_setFallbackLangs(h, &de, 1) != 1) {
      *why = "the fallback chain did not load";
      return {};
    }
    const std::vector<std::u16string>& keys = in.shortHits.wide;
    return cyclePass(keys.size(), [chain, &keys](std::size_t i) {
      const kivChar* s =
          kivLangMan_getLocalString(chain->h, keys[i].c_str(), kFallback);
      benchmark::DoNotOptimize(s);
      return s != kFallback;
    });
  };
}

// The same ids, each looked up in a manager of the fr-fr file alone (a
// miss) and then in one of the de-de file alone (the hit): the two probes
// that the chain's answer cannot do without.
MakePass missThenHit(const CompareInputs& in) {
  return [&in](std::string* why) -> Pass {
    auto other = std::make_shared<Manager>(in.otherDir);
    auto german = std::make_shared<Manager>(in.shortDir);
    if (!other->ok() || !german->ok()) {
      *why = "the language files did not load";
      return {};
    }
    const std::vector<std::u16string>& keys = in.shortHits.wide;
    return cyclePass(keys.size(), [other, german, &keys](std::size_t i) {
      const kivChar* miss =
          kivLangMan_getLocalString(other->get(), keys[i].c_str(), nullptr);
      const kivChar* s = kivLangMan_getLocalString(
          german->get(), keys[i].c_str(), miss == nullptr ? kFallback : miss);
      benchmark::DoNotOptimize(s);
      return s != kFallback;
    });
  };
}

MakePass mapLookups(const CompareInputs& in, const IdOrder& ids) {
  return [&in, &ids](std::string*) -> Pass {
    const std::vector<std::u16string>& keys = ids.wide;
    return cyclePass(keys.size(), [&in, &keys](std::size_t i) {
      const auto it = in.shortMap.find(keys[i]);
      const char16_t* s =
          it == in.shortMap.end() ? kFallback : it->second.c_str();
      benchmark::DoNotOptimize(s);
      return s != kFallback;
    });
  };
}

MakePass hashOnly(const IdOrder& ids, const std::string& problem) {
  return unless(problem, [&ids](std::string*) -> Pass {
    const std::vector<std::u16string>& keys = ids.wide;
    return cyclePass(keys.size(), [&keys](std::size_t i) {
      std::uint32_t h = hashString(keys[i].c_str());
      benchmark::DoNotOptimize(h);
      return false;
    });
  });
}

// Copies of the keys, stored[i] equal to keys[i], made in the keys' sorted
// order so that they lie in memory in an order of their own (a file's
// records follow no visiting order), packed. *order receives that order.
std::shared_ptr<std::vector<std::u16string>> packedCopies(
    const std::vector<std::u16string>& keys, std::vector<std::size_t>* order) {
  order->resize(keys.size());
  for (std::size_t i = 0; i < order->size(); ++i) (*order)[i] = i;
  std::sort(order->begin(), order->end(),
            [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  auto stored = std::make_shared<std::vector<std::u16string>>(keys.size());
  for (std::size_t i : *order) (*stored)[i] = keys[i];
  return stored;
}

// The id hashed with the table's hash, then compared with a stored copy of
// itself (packedCopies), the copy found by the id's place in the list, no
// table in between.
MakePass hashAndCompare(const IdOrder& ids, const std::string& problem) {
  return unless(problem, [&ids](std::string*) -> Pass {
    const std::vector<std::u16string>& keys = ids.wide;
    std::vector<std::size_t> order;
    auto stored = packedCopies(keys, &order);
    return cyclePass(keys.size(), [stored, &keys](std::size_t i) {
      std::size_t length;
      const std::uint32_t h = hashStringLength(keys[i].c_str(), &length);
      benchmark::DoNotOptimize(h);
      const std::u16string& s = (*stored)[i];
      return s.size() == length &&
             std::memcmp(s.data(), keys[i].data(), 2 * length) == 0;
    });
  });
}

// The floor of a hashed lookup as a table performs it: the id hashed with
// the table's hash, the hash choosing a slot of an open-addressed array
// (8 bytes a slot: the hash and the index of a stored copy; at most half
// full, so a hit mostly finds its slot first), then the copy compared. Two
// dependent accesses, the slot and the id, the least any hashed lookup
// that must compare its id can make; the copies lie packed as in
// hashAndCompare, closer than any language file packs its ids.
MakePass hashSlotCompare(const IdOrder& ids, const std::string& problem) {
  return unless(problem, [&ids](std::string*) -> Pass {
    struct Slot {
      std::uint32_t hash;
      std::uint32_t index;  // kNoCopy: no copy
    };
    constexpr std::uint32_t kNoCopy = ~std::uint32_t{0};
    const std::vector<std::u16string>& keys = ids.wide;
    std::vector<std::size_t> order;
    auto stored = packedCopies(keys, &order);
    std::size_t capacity = 1;
    while (capacity < 2 * keys.size()) capacity *= 2;
    const std::size_t mask = capacity - 1;
    auto table =
        std::make_shared<std::vector<Slot>>(capacity, Slot{0, kNoCopy});
    for (std::size_t i : order) {
      const std::uint32_t h = hashString(keys[i].c_str());
      std::size_t at = h & mask;
      while ((*table)[at].index != kNoCopy) at = (at + 1) & mask;
      (*table)[at] = Slot{h, static_cast<std::uint32_t>(i)};
    }
    return cyclePass(keys.size(), [stored, table, mask, &keys](std::size_t i) {
      std::size_t length;
      const std::uint32_t h = hashStringLength(keys[i].c_str(), &length);
      for (std::size_t at = h & mask;; at = (at + 1) & mask) {
        const Slot& slot = (*table)[at];
        if (slot.index == kNoCopy) return false;
        if (slot.hash != h) continue;
        const std::u16string& s = (*stored)[slot.index];
        if (s.size() == length &&
            std::memcmp(s.data(), keys[i].data(), 2 * length) == 0) {
          return true;
        }
      }
    });
  });
}

// A pass of `ops` calls of op(), each of which must succeed.
template <typename Op>
Pass repeatPass(Op op, const char* failure) {
  return [op, failure](std::int64_t ops) mutable {
    for (std::int64_t k = 0; k < ops; ++k) {
      if (!op()) throw PassFailure(failure);
    }
    return ops;
  };
}

MakePass kivLoad(const CompareInputs& in) {
  return [&in](std::string* why) -> Pass {
    auto man = std::make_shared<Manager>(in.shortDir);
    if (!man->ok()) {
      *why = "the language file did not load";
      return {};
    }
    return repeatPass(
        [man] { return kivLangMan_setCurrentLang(man->get(), 0) == 1; },
        "setCurrentLang failed");
  };
}

MakePass baselineLoadBench(const CompareInputs& in) {
  return [&in](std::string*) -> Pass {
    auto records = std::make_shared<std::vector<BaselineRecord>>();
    return repeatPass(
        [&in, records] {
          const bool ok = baselineLoad(in.shortFile, *records);
          benchmark::DoNotOptimize(records->data());
          return ok;
        },
        "the baseline could not read the file");
  };
}

MakePass floorLoadBench(const CompareInputs& in) {
  return [&in](std::string*) -> Pass {
    return repeatPass(
        [&in] {
          std::uint32_t ids = 0, sum = 0;
          const bool ok = floorLoad(in.shortFile, &ids, &sum) &&
                          ids == CompareInputs::kRecords;
          benchmark::DoNotOptimize(sum);
          return ok;
        },
        "the floor could not read the file");
  };
}

MakePass kivScan(const CompareInputs& in) {
  return [&in](std::string*) -> Pass {
    const std::u16string dir = in.catalogDir.u16string();
    return repeatPass(
        [dir] {
          kivLangManHandle h =
              kivLangMan_create(dir.c_str(), CompareInputs::kPrefix, nullptr);
          const bool ok = h != nullptr && kivLangMan_getLangCount(h) ==
                                              CompareInputs::kCatalogFiles;
          kivLangMan_destroy(h);
          return ok;
        },
        "the catalog scan missed files");
  };
}

MakePass baselineScan(const CompareInputs& in) {
  return [&in](std::string*) -> Pass {
    auto head = std::make_shared<std::vector<char>>(4096);
    return repeatPass(
        [&in, head] {
          int files = 0;
          for (const auto& item :
               std::filesystem::directory_iterator(in.catalogDir)) {
            const std::string name = item.path().filename().string();
            if (name.rfind("kivbench_", 0) != 0) continue;
            std::FILE* f = std::fopen(item.path().c_str(), "rb");
            if (!f) continue;
            files += std::fread(head->data(), 1, head->size(), f) > 16;
            std::fclose(f);
          }
          return files == CompareInputs::kCatalogFiles;
        },
        "the baseline scan missed files");
  };
}

MakePass kivFindLocalFile(const CompareInputs& in) {
  return [&in](std::string* why) -> Pass {
    auto man = std::make_shared<Manager>(in.oneLangDir);
    if (!man->ok()) {
      *why = "the language file did not load";
      return {};
    }
    const std::u16string dir = in.companionDir.u16string();
    return repeatPass(
        [man, dir] {
          const kivChar* path = kivLangMan_findLocalFile(
              man->get(), dir.c_str(), u"manual_", u".chm", nullptr);
          benchmark::DoNotOptimize(path);
          return path != nullptr;
        },
        "no companion file found");
  };
}

MakePass baselineListing(const CompareInputs& in) {
  return [&in](std::string*) -> Pass {
    return repeatPass(
        [&in] {
          int matches = 0;
          for (const auto& item :
               std::filesystem::directory_iterator(in.companionDir)) {
            const std::string name = item.path().filename().string();
            matches += name.rfind("manual_de", 0) == 0;
          }
          benchmark::DoNotOptimize(matches);
          return true;
        },
        "the listing failed");
  };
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
      // The method's own spread: one contender paired with a second copy
      // of itself (each pass its own manager).
      {"short ids, hits (the same contender twice)", "Lookup/short/kiv_lang",
       "Lookup/short/kiv_lang", 0, ""},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/dgettext", 1.0 / 1.2,
       "at least 1.2x faster (ratio <= 0.833)"},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/hash_only", 0, ""},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/hash_and_compare", 0, ""},
      {"long ids (coreutils), hits", "Lookup/long/kiv_lang",
       "Lookup/long/hash_slot_compare", 1.3,
       "ratio <= 1.3 (floor: hashed, one slot, compared once)"},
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

  const std::vector<Contender> contenders = {
      {"Lookup/short/kiv_lang", kivLookups(c.shortDir, c.shortHits)},
      {"Lookup/short/dgettext", gettextLookups(CompareInputs::kShortDomain,
                                               c.shortHits, c.gettextProblem)},
      {"Lookup/short/unordered_map", mapLookups(c, c.shortHits)},
      {"Lookup/short/qt",
       qtLookups(c.shortDir, c.shortQm, c.shortHits, c.qtProblem)},
      {"Lookup/short/icu", icuLookups(c, c.shortHits)},
      {"Lookup/long/kiv_lang",
       kivLookups(c.longDir, c.longHits, c.longProblem)},
      {"Lookup/long/dgettext",
       gettextLookups(
           CompareInputs::kLongDomain, c.longHits,
           c.longProblem.empty() ? c.gettextProblem : c.longProblem)},
      {"Lookup/long/hash_only", hashOnly(c.longHits, c.longProblem)},
      {"Lookup/long/hash_and_compare",
       hashAndCompare(c.longHits, c.longProblem)},
      {"Lookup/long/hash_slot_compare",
       hashSlotCompare(c.longHits, c.longProblem)},
      {"Lookup/short/hash_and_compare", hashAndCompare(c.shortHits, {})},
      {"Lookup/long/qt",
       qtLookups(c.longDir, c.longQm, c.longHits,
                 c.longProblem.empty() ? c.longQtProblem : c.longProblem)},
      {"Lookup/fallback/kiv_lang", kivFallbackLookups(c)},
      {"Lookup/fallback/miss_then_hit", missThenHit(c)},
      {"Lookup/missing/kiv_lang", kivLookups(c.shortDir, c.shortMisses)},
      {"Lookup/missing/dgettext",
       gettextLookups(CompareInputs::kShortDomain, c.shortMisses,
                      c.gettextProblem)},
      {"Lookup/missing/unordered_map", mapLookups(c, c.shortMisses)},
      {"Lookup/missing/qt",
       qtLookups(c.shortDir, c.shortQm, c.shortMisses, c.qtProblem)},
      {"Lookup/missing/icu", icuLookups(c, c.shortMisses)},
      // The benchmarks over the prepared files, one operation a call.
      {"Load/kiv_lang", kivLoad(c), 1, benchmark::kMillisecond,
       c.shortFileSize},
      {"Load/baseline", baselineLoadBench(c), 1, benchmark::kMillisecond,
       c.shortFileSize},
      {"Load/floor", floorLoadBench(c), 1, benchmark::kMillisecond,
       c.shortFileSize},
      {"Scan/kiv_lang", kivScan(c), 1, benchmark::kMicrosecond},
      {"Scan/baseline", baselineScan(c), 1, benchmark::kMicrosecond},
      {"FindLocalFile/kiv_lang", kivFindLocalFile(c), 1,
       benchmark::kMicrosecond},
      {"FindLocalFile/listing", baselineListing(c), 1, benchmark::kMicrosecond},
  };
  registerContenders(contenders);

  ComparisonReporter reporter(comparisons(), [&](const Comparison& x) {
    return measurePair(contenders, x.figure, x.reference);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
