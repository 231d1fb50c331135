// SPDX-License-Identifier: MIT
// One start-up, timed from the start of main (the shared libraries are
// loaded by then) to the first German string:
//   kiv_startup_probe kiv DIR   kivLangMan_create over DIR (prefix
//                               "coreutils_"), findLangWithMatchingID("de"),
//                               setCurrentLang and one getLocalString
//   kiv_startup_probe floor DIR the floor of any start-up that reads the
//                               files: the directory listed, each file opened,
//                               4 KiB read from it and closed, then the German
//                               file read whole into new memory and every id
//                               of its payload hashed once, in place
//   kiv_startup_probe gettext   setlocale(LC_ALL, "de_DE.UTF-8"),
//                               bindtextdomain("coreutils", /usr/share/locale)
//                               and one dgettext
// Prints the nanoseconds taken; exits 1 when the string is not the German
// one. kiv_startup_compare runs it in a fresh process per sample.
#include <dirent.h>
#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "baseline_load.h"
#include "kiv_lang.h"

namespace {

constexpr char kMsgid[] = "write error";
constexpr char kGerman[] = "Schreibfehler";

long long nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  const long long start = nowNs();
  bool ok = false;
  if (argc == 3 && std::strcmp(argv[1], "kiv") == 0) {
    // The directory is ASCII (a temporary directory): widened byte by byte.
    std::u16string dir;
    for (const char* p = argv[2]; *p; ++p)
      dir.push_back(static_cast<unsigned char>(*p));
    kivLangManHandle h = kivLangMan_create(dir.c_str(), u"coreutils_", nullptr);
    const int index = kivLangMan_findLangWithMatchingID(h, u"de");
    const kivChar* s =
        kivLangMan_setCurrentLang(h, index) == 1
            ? kivLangMan_getLocalString(h, u"write error", nullptr)
            : nullptr;
    const long long end = nowNs();
    ok = s != nullptr && std::u16string(s) == u"Schreibfehler";
    kivLangMan_destroy(h);
    std::printf("%lld\n", end - start);
  } else if (argc == 3 && std::strcmp(argv[1], "floor") == 0) {
    const std::string dir = argv[2];
    int files = 0;
    if (DIR* d = opendir(dir.c_str())) {
      char head[4096];
      while (const dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, "coreutils_", 10) != 0) continue;
        const int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        files += read(fd, head, sizeof head) > 16;
        close(fd);
      }
      closedir(d);
    }
    std::uint32_t ids = 0, sum = 0;
    const bool loaded =
        kiv::bench::floorLoad(dir + "/coreutils_de.kivLang", &ids, &sum);
    const long long end = nowNs();
    ok = files > 0 && loaded && ids > 0;
    std::printf("%lld\n", end - start + (sum & 0));
  } else if (argc == 2 && std::strcmp(argv[1], "gettext") == 0) {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    bindtextdomain("coreutils", "/usr/share/locale");
    const char* s = dgettext("coreutils", kMsgid);
    const long long end = nowNs();
    ok = std::strcmp(s, kGerman) == 0;
    std::printf("%lld\n", end - start);
  } else {
    std::fprintf(stderr, "usage: %s kiv DIR | floor DIR | gettext\n", argv[0]);
    return 2;
  }
  return ok ? 0 : 1;
}
