// SPDX-License-Identifier: MIT
// The inputs of the comparison benchmarks, made once at start-up in a
// temporary directory: the language files, the gettext catalogs built from
// the same strings, the reference hash map and the shuffled id orders that
// every contender walks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang_file_generator.h"

namespace kiv::bench {

// One order of ids, as UTF-16 for the library and the hash map and as UTF-8
// for gettext: entry i is the same id in both.
struct IdOrder {
  std::vector<std::u16string> wide;
  std::vector<std::string> narrow;
};

struct CompareInputs {
  static constexpr int kRecords = 100000;
  static constexpr int kCatalogFiles = 200;
  static constexpr int kCatalogRecords = 1000;
  static constexpr int kCompanionFiles = 2000;
  static constexpr const char16_t* kPrefix = u"kivbench_";
  static constexpr const char* kShortDomain = "kivbench";
  static constexpr const char* kLongDomain = "coreutils";

  BenchTempDir temp;
  std::filesystem::path shortDir;      // the 100,000-record file
  std::filesystem::path longDir;       // coreutils' catalog as a language file
  std::filesystem::path catalogDir;    // 200 language files
  std::filesystem::path companionDir;  // 2,000 companion files
  std::filesystem::path oneLangDir;    // one small de-de language file
  // fr-fr, whose 100,000 ids are the short misses, and de-de, the short
  // file: a language that lacks every short id and one that has them.
  std::filesystem::path chainDir;
  std::filesystem::path otherDir;  // the fr-fr file alone
  std::string shortFile;           // path of the 100,000-record file
  std::int64_t shortFileSize = 0;

  IdOrder shortHits;    // every id of the 100,000-record file, shuffled
  IdOrder shortMisses;  // ids of the same shape that the file lacks
  IdOrder
      longHits;  // the msgids of coreutils' catalog, shuffled (see prepareLong)
  std::unordered_map<std::u16string, std::u16string> shortMap;
  std::filesystem::path shortQm;  // the short strings for Qt
  std::filesystem::path longQm;   // coreutils' catalog for Qt
  std::filesystem::path icuDir;   // the short strings as ICU's de.res

  std::string gettextProblem;  // empty when the dgettext contenders can run
  std::string longProblem;     // empty when the long-id contenders can run
  std::string qtProblem;       // empty when the short Qt contenders can run
  std::string longQtProblem;   // empty when the long Qt contender can run
  std::string icuProblem;      // empty when the ICU contenders can run
};

// Makes everything; progress goes to stderr. The long-id inputs need
// msgunfmt, kivlang (at `kivlangPath`) and coreutils' German catalog; the
// gettext ones msgfmt and the de_DE.UTF-8 locale, the Qt ones lconvert and
// lrelease, the ICU ones genrb. What is missing is noted
// in the *Problem fields and the benchmarks that need it are skipped.
void prepareInputs(CompareInputs& in, const std::string& kivlangPath);

}  // namespace kiv::bench
