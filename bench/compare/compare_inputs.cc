// SPDX-License-Identifier: MIT
#include "compare_inputs.h"

#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>

#include "gettext_catalog.h"
#include "icu_bundle.h"
#include "qt_catalog.h"
#include "resfile/lang_file_reader.h"
#include "resfile/lang_file_writer.h"
#include "support/utf_text.h"

namespace kiv::bench {
namespace {

constexpr const char* kCoreutilsMo =
    "/usr/share/locale/de/LC_MESSAGES/coreutils.mo";

// The ids in one fixed shuffled order, the same for every contender. Both
// spellings are built afresh in that order, so every contender's keys lie
// in memory as it visits them: a key moved from the unshuffled vector would
// cost its reader a cache miss that the others do not pay.
IdOrder shuffled(const std::vector<std::u16string>& ids, unsigned seed) {
  std::vector<std::size_t> order(ids.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::mt19937 rng(seed);
  std::shuffle(order.begin(), order.end(), rng);
  IdOrder out;
  out.wide.reserve(ids.size());
  out.narrow.reserve(ids.size());
  for (std::size_t i : order) {
    out.narrow.push_back(test::toUtf8(ids[i]));
    out.wide.push_back(ids[i]);
  }
  return out;
}

// Two lower-case letters naming n (0 <= n < 676).
std::u16string twoLetters(int n) {
  return {static_cast<char16_t>(u'a' + n / 26),
          static_cast<char16_t>(u'a' + n % 26)};
}

void writeLanguage(const std::filesystem::path& dir, const std::u16string& tag,
                   LangFileContent content) {
  content.lang.tagText.assign(tag.c_str());
  const std::u16string path =
      (dir / std::filesystem::path(std::u16string(CompareInputs::kPrefix) +
                                   tag + u".kivLang"))
          .u16string();
  writeLangFile(path.c_str(), content);
}

void prepareShort(CompareInputs& in) {
  std::fprintf(stderr, "writing the %d-record language file\n",
               CompareInputs::kRecords);
  in.shortDir = in.temp.path() / "short";
  std::filesystem::create_directory(in.shortDir);
  writeLanguage(in.shortDir, u"de-de",
                makeBenchContent(CompareInputs::kRecords));
  in.shortFile = (in.shortDir / "kivbench_de-de.kivLang").string();
  in.shortFileSize =
      static_cast<std::int64_t>(std::filesystem::file_size(in.shortFile));

  const std::vector<BenchText> texts = makeBenchTexts(CompareInputs::kRecords);
  std::vector<std::u16string> hits, misses;
  std::vector<PoMessage> messages;
  for (int i = 0; i < CompareInputs::kRecords; ++i) {
    const BenchText& t = texts[static_cast<std::size_t>(i)];
    hits.push_back(t.id);
    misses.push_back(benchMissingId(i));
    in.shortMap.emplace(t.id, t.local);
    messages.push_back({test::toUtf8(t.id), test::toUtf8(t.local)});
  }
  in.shortHits = shuffled(hits, 7);
  in.shortMisses = shuffled(misses, 8);

  std::fprintf(stderr, "compiling the same strings with msgfmt\n");
  in.gettextProblem = selectGermanLocale();
  if (in.gettextProblem.empty()) {
    in.gettextProblem = buildMoCatalog(in.temp.path() / "locale",
                                       CompareInputs::kShortDomain, messages);
  }
  std::fprintf(stderr, "the same strings for Qt (lconvert, lrelease)\n");
  const std::filesystem::path po = in.temp.path() / "short.po";
  in.qtProblem = writePoFile(po, messages);
  in.shortQm = in.temp.path() / "short.qm";
  if (in.qtProblem.empty()) in.qtProblem = buildQmCatalog(po, in.shortQm);
  std::fprintf(stderr, "the same strings for ICU (genrb)\n");
  in.icuDir = in.temp.path() / "icu";
  in.icuProblem = buildIcuBundle(in.icuDir, messages);
}

// The fallback chain's inputs: a file of the short misses' ids (fr-fr)
// alone, and beside a copy of the short file.
void prepareChain(CompareInputs& in) {
  std::fprintf(stderr, "writing the languages of the fallback chain\n");
  in.otherDir = in.temp.path() / "other";
  in.chainDir = in.temp.path() / "chain";
  std::filesystem::create_directory(in.otherDir);
  std::filesystem::create_directory(in.chainDir);
  LangFileContent other = makeBenchContent(CompareInputs::kRecords);
  int i = 0;
  for (StringRecord& r : other.tables.back().records) {
    r.id.assign(benchMissingId(i++).c_str());
  }
  writeLanguage(in.otherDir, u"fr-fr", other);
  std::filesystem::copy_file(in.otherDir / "kivbench_fr-fr.kivLang",
                             in.chainDir / "kivbench_fr-fr.kivLang");
  std::filesystem::copy_file(in.shortFile,
                             in.chainDir / "kivbench_de-de.kivLang");
}

void prepareLong(CompareInputs& in, const std::string& kivlangPath) {
  std::fprintf(stderr,
               "turning coreutils' German catalog into a language file\n");
  in.longDir = in.temp.path() / "long";
  std::filesystem::create_directory(in.longDir);
  if (!std::filesystem::exists(kCoreutilsMo)) {
    in.longProblem = std::string(kCoreutilsMo) + " is missing";
    return;
  }
  if (kivlangPath.empty() || !std::filesystem::exists(kivlangPath)) {
    in.longProblem = "the kivlang tool was not built";
    return;
  }
  const std::string po = (in.temp.path() / "coreutils.po").string();
  const std::string file = (in.longDir / "kivbench_de.kivLang").string();
  if (!runCommand("msgunfmt -o " + shellQuote(po) + " " + kCoreutilsMo) ||
      !runCommand(shellQuote(kivlangPath) + " build --tag de -o " +
                  shellQuote(file) + " " + shellQuote(po))) {
    in.longProblem = "msgunfmt or kivlang build failed";
    return;
  }
  const std::u16string wideFile = std::filesystem::path(file).u16string();
  const LangFileContent content = readLangFileContent(wideFile.c_str());
  std::vector<std::u16string> ids;
  for (const StringRecord& r : content.tables.back().records) {
    if (r.id.isAbsent()) continue;
    std::u16string id(r.id.text());
    // Messages with system-dependent directives ("%<PRIdMAX>") are kept in
    // a .mo in a form of their own that dgettext matches only against the
    // expanded directive ("%jd"); msgunfmt prints them unexpanded, so by
    // that text gettext could never find them. They are left out for both
    // contenders (21 of coreutils' 1,847 messages).
    if (id.find(u"%<PRI") != std::u16string::npos ||
        id.find(u"%<SCN") != std::u16string::npos) {
      continue;
    }
    ids.push_back(std::move(id));
  }
  in.longHits = shuffled(ids, 9);
  std::fprintf(stderr, "coreutils' German catalog for Qt\n");
  in.longQm = in.temp.path() / "coreutils.qm";
  in.longQtProblem = buildQmCatalog(po, in.longQm);
  // Same binding as the default; said outright so that nothing else decides.
  bindtextdomain(CompareInputs::kLongDomain, "/usr/share/locale");
}

void prepareCatalog(CompareInputs& in) {
  std::fprintf(stderr, "writing %d language files of %d records\n",
               CompareInputs::kCatalogFiles, CompareInputs::kCatalogRecords);
  in.catalogDir = in.temp.path() / "catalog";
  std::filesystem::create_directory(in.catalogDir);
  const LangFileContent content =
      makeBenchContent(CompareInputs::kCatalogRecords);
  for (int i = 0; i < CompareInputs::kCatalogFiles; ++i) {
    writeLanguage(in.catalogDir, twoLetters(i), content);
  }
  in.oneLangDir = in.temp.path() / "one";
  std::filesystem::create_directory(in.oneLangDir);
  writeLanguage(in.oneLangDir, u"de-de", makeBenchContent(10));

  // 100 languages times 20 regions; de among the languages, de among the
  // regions.
  static const char* const kRegions[] = {
      "at", "be", "ca", "ch", "de", "dk", "es", "fi", "fr", "gb",
      "gr", "ie", "it", "lu", "nl", "no", "pl", "pt", "se", "us"};
  in.companionDir = in.temp.path() / "companions";
  std::filesystem::create_directory(in.companionDir);
  for (int i = 0; i < CompareInputs::kCompanionFiles; ++i) {
    const std::string name = "manual_" + test::toUtf8(twoLetters(i % 100)) +
                             "-" + kRegions[i / 100] + ".chm";
    std::ofstream(in.companionDir / name) << "manual\n";
  }
}

}  // namespace

void prepareInputs(CompareInputs& in, const std::string& kivlangPath) {
  prepareShort(in);
  prepareChain(in);
  prepareLong(in, kivlangPath);
  prepareCatalog(in);
  if (!in.gettextProblem.empty()) {
    std::fprintf(stderr, "dgettext contenders skipped: %s\n",
                 in.gettextProblem.c_str());
  }
  if (!in.longProblem.empty()) {
    std::fprintf(stderr, "long-id contenders skipped: %s\n",
                 in.longProblem.c_str());
  }
  if (!in.qtProblem.empty()) {
    std::fprintf(stderr, "Qt contenders skipped: %s\n", in.qtProblem.c_str());
  }
  if (!in.icuProblem.empty()) {
    std::fprintf(stderr, "ICU contenders skipped: %s\n", in.icuProblem.c_str());
  }
}

}  // namespace kiv::bench
