// SPDX-License-Identifier: MIT
// Plural lookups beside their references, on the same messages and counts:
//   Plural/kiv: kivLangMan_getPluralString on every plural message of
//     GnuPG's Russian catalog (43 messages, three forms chosen by
//     n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 ||
//     n%100>=20) ? 1 : 2), built from the .mo by msgunfmt and kivlang, for
//     counts 0 to 127;
//   Plural/dngettext: dngettext on the original .mo, same messages, counts
//     and order;
//   Plural/kivLocal: kivLangMan_getLocalString of the same ids (the lookup
//     without the rule);
//   Plural/kivLarge, Plural/dngettextLarge: the same with counts 2^32 to
//     2^32 + 127, beyond the rule's table of small counts, so that the rule's
//     program runs on each lookup.
// The messages are walked in one shuffled order shared by all three.
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "lang_file_generator.h"
#include "resfile/lang_file_reader.h"
#include "support/utf_text.h"

#ifndef KIV_BENCH_KIVLANG
#define KIV_BENCH_KIVLANG ""
#endif

namespace kiv::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDomain = "gnupg2";
constexpr const char* kLanguage = "ru";

struct Message {
  std::u16string id, plural;
  std::string narrowId, narrowPlural;
};

struct Inputs {
  BenchTempDir temp;
  kivLangManHandle handle = nullptr;
  std::vector<Message> messages;  // shuffled
  std::string problem;

  Inputs() {
    const fs::path mo = fs::path("/usr/share/locale") / kLanguage /
                        "LC_MESSAGES" / (std::string(kDomain) + ".mo");
    const fs::path po = temp.path() / "cat.po";
    const fs::path dir = temp.path() / "lang";
    fs::create_directories(dir);
    const std::string unfmt =
        "msgunfmt '" + mo.string() + "' -o '" + po.string() + "'";
    const std::string build = std::string("'") + KIV_BENCH_KIVLANG +
                              "' build '" + po.string() + "' -o '" +
                              (dir / "b_ru.kivLang").string() + "'";
    if (!fs::exists(mo) || std::system(unfmt.c_str()) != 0 ||
        std::system(build.c_str()) != 0) {
      problem = "needs " + mo.string() + ", msgunfmt and kivlang";
      return;
    }
    const LangFileContent content =
        readLangFileContent((dir / "b_ru.kivLang").u16string().c_str());
    for (const StringRecord& r : content.tables.back().records) {
      if (r.defaultString.isAbsent() || r.localString.isAbsent()) continue;
      const std::u16string d(r.defaultString.text(), r.defaultString.length());
      const auto zero = d.find(u'\0');
      if (zero == std::u16string::npos) continue;
      Message m;
      m.id.assign(r.id.text(), r.id.length());
      m.plural = d.substr(zero + 1);
      m.narrowId = test::toUtf8(m.id);
      m.narrowPlural = test::toUtf8(m.plural);
      messages.push_back(std::move(m));
    }
    std::mt19937 random(7);
    std::shuffle(messages.begin(), messages.end(), random);
    const std::u16string d = dir.u16string();
    handle = kivLangMan_create(d.c_str(), u"b_", nullptr);
    if (messages.empty() || kivLangMan_setCurrentLang(handle, 0) != 1) {
      problem = "no plural messages loaded";
      return;
    }
    if (!std::setlocale(LC_ALL, "C.UTF-8")) problem = "no C.UTF-8 locale";
    setenv("LANGUAGE", kLanguage, 1);
    bindtextdomain(kDomain, "/usr/share/locale");
    bind_textdomain_codeset(kDomain, "UTF-8");
  }
  ~Inputs() { kivLangMan_destroy(handle); }
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

template <class Lookup>
void run(benchmark::State& state, Lookup lookup, std::uint64_t base = 0) {
  Inputs& in = inputs();
  if (!in.problem.empty()) return state.SkipWithError(in.problem.c_str());
  std::size_t i = 0;
  std::uint64_t n = 0;
  std::int64_t translated = 0;
  for (auto _ : state) {
    translated += lookup(in, in.messages[i], base + n);
    if (++i == in.messages.size()) i = 0;
    n = (n + 1) & 127;
  }
  state.counters["translated"] =
      static_cast<double>(translated) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

constexpr std::uint64_t kLarge = std::uint64_t{1} << 32;

bool kivLookup(Inputs& in, const Message& m, std::uint64_t n) {
  const kivChar* s = kivLangMan_getPluralString(in.handle, m.id.c_str(), n,
                                                m.id.c_str(), m.plural.c_str());
  benchmark::DoNotOptimize(s);
  return s != m.id.c_str() && s != m.plural.c_str();
}

bool gettextLookup(Inputs&, const Message& m, std::uint64_t n) {
  const char* s = dngettext(kDomain, m.narrowId.c_str(), m.narrowPlural.c_str(),
                            static_cast<unsigned long>(n));
  benchmark::DoNotOptimize(s);
  return s != m.narrowId.c_str() && s != m.narrowPlural.c_str();
}

void kivPlural(benchmark::State& state) { run(state, kivLookup); }
void gettextPlural(benchmark::State& state) { run(state, gettextLookup); }
void kivPluralLarge(benchmark::State& state) { run(state, kivLookup, kLarge); }
void gettextPluralLarge(benchmark::State& state) {
  run(state, gettextLookup, kLarge);
}

void kivLocal(benchmark::State& state) {
  run(state, [](Inputs& in, const Message& m, std::uint64_t) {
    const kivChar* s =
        kivLangMan_getLocalString(in.handle, m.id.c_str(), m.id.c_str());
    benchmark::DoNotOptimize(s);
    return s != m.id.c_str();
  });
}

BENCHMARK(kivPlural)->Name("Plural/kiv");
BENCHMARK(gettextPlural)->Name("Plural/dngettext");
BENCHMARK(kivLocal)->Name("Plural/kivLocal");
BENCHMARK(kivPluralLarge)->Name("Plural/kivLarge");
BENCHMARK(gettextPluralLarge)->Name("Plural/dngettextLarge");

}  // namespace
}  // namespace kiv::bench

BENCHMARK_MAIN();
