// SPDX-License-Identifier: MIT
// A driver that does one thing, for counting its system calls:
//   kiv_load_once make DIR   writes DIR/kivbench_de-de.kivLang (100,000
//   records) kiv_load_once load DIR   lists DIR and selects its one language
//   once
// run.sh runs "load" under strace to count the reads of one load.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "compare_inputs.h"
#include "kiv_lang.h"
#include "resfile/lang_file_writer.h"

int main(int argc, char** argv) {
  using namespace kiv::bench;
  if (argc != 3 || (std::strcmp(argv[1], "make") != 0 &&
                    std::strcmp(argv[1], "load") != 0)) {
    std::fprintf(stderr, "usage: %s make|load DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[2]);
  if (std::strcmp(argv[1], "make") == 0) {
    std::filesystem::create_directories(dir);
    const std::u16string file = (dir / "kivbench_de-de.kivLang").u16string();
    kiv::writeLangFile(file.c_str(), makeBenchContent(CompareInputs::kRecords));
    return 0;
  }
  const std::u16string wide = dir.u16string();
  kivLangManHandle h =
      kivLangMan_create(wide.c_str(), CompareInputs::kPrefix, nullptr);
  const bool ok = h != nullptr && kivLangMan_getLangCount(h) == 1 &&
                  kivLangMan_setCurrentLang(h, 0) == 1;
  kivLangMan_destroy(h);
  if (!ok) {
    std::fprintf(stderr, "the language did not load\n");
    return 1;
  }
  return 0;
}
