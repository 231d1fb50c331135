// SPDX-License-Identifier: MIT
// kiv_consumer LANGDIR [--list]: a small application on kiv_lang.hpp. Lists
// its languages (with --list), selects the one that best fits the user's
// preferences and prints a few of its strings in UTF-8.
#include <cstdio>
#include <cstring>
#include <exception>
#include <kiv_lang.hpp>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 ||
      (argc == 3 && std::strcmp(argv[2], "--list") != 0)) {
    std::fprintf(stderr, "usage: kiv_consumer LANGDIR [--list]\n");
    return 2;
  }
  try {
    kiv::LangMan man(argv[1], "consumer_", "kivconsumer");
    if (argc == 3) {
      for (const kiv::Language& lang : man.languages()) {
        std::printf("%d %s %s %s\n", lang.index, kiv::toUtf8(lang.tag).c_str(),
                    kiv::toUtf8(lang.englishName).c_str(),
                    kiv::toUtf8(lang.nativeName).c_str());
      }
    }
    const auto selected = man.selectBestLanguage();
    if (!selected) {
      std::printf("no language\n");
      return 1;
    }
    std::printf("selected %s\n",
                kiv::toUtf8(man.languages()[*selected].tag).c_str());
    std::printf("File: %s\n", man.tr("File").c_str());
    std::printf("Close (menu): %s\n", man.ptr("menu", "Close").c_str());
    std::printf("Welcome: %s\n", man.tr("Welcome").c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kiv_consumer: %s\n", e.what());
    return 1;
  }
}
