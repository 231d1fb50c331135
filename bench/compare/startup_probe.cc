// SPDX-License-Identifier: MIT
// One start-up, timed from the start of main (the shared libraries are
// loaded by then) to the first German string:
//   kiv_startup_probe kiv DIR   kivLangMan_create over DIR (prefix
//                               "coreutils_"), findLangWithMatchingID("de"),
//                               setCurrentLang and one getLocalString
//   kiv_startup_probe floor DIR the floor of any start-up that reads the
//                               files: the directory listed, each file opened,
//                               4 KiB read from it and closed, then the German
//                               file read whole into new memory
//   kiv_startup_probe floor-backed DIR
//                               the floor with the German file's block backed
//                               in one request before the read fills it, as
//                               the library backs a large payload's block
//   kiv_startup_probe floor-mapped DIR
//                               the floor with the German file read into a
//                               block mapped on a huge page's boundary,
//                               offered for huge pages and backed before the
//                               read, its last huge page's tail given back,
//                               as the library maps a large payload's block
//   kiv_startup_probe floor-hashed DIR
//                               the same, and every id of the German payload
//                               hashed once, in place (what a table over the
//                               file cannot do without)
//   kiv_startup_probe gettext   setlocale(LC_ALL, "de_DE.UTF-8"),
//                               bindtextdomain("coreutils", /usr/share/locale)
//                               and one dgettext
// Prints the nanoseconds taken and the resident KiB then (probe_report.h);
// exits 1 when the string is not the German one. kiv_startup_compare runs it
// in a fresh process per sample.
#include <dirent.h>
#include <fcntl.h>
#include <libintl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "baseline_load.h"
#include "kiv_lang.h"
#include "probe_report.h"

namespace {

constexpr char kMsgid[] = "write error";
constexpr char kGerman[] = "Schreibfehler";

using kiv::bench::printProbe;
using kiv::bench::residentKiB;

long long nowNs() { return kiv::bench::probeNowNs(); }

// Backs the whole pages of [p, p + n) in one request (what the library's
// sys::prefaultMemory does on Linux).
void backBlock(char* p, std::size_t n) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + n) & ~(page - 1);
  if (end > first) {
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  }
}

// A block of n bytes mapped as the library maps a large payload's block
// (sys::mapBlock on Linux): on a 2 MiB boundary, offered for huge pages,
// backed, the pages of the last huge page past the block given back. The
// probe exits right after, so the mapping is not released.
char* mapBlock(std::size_t n) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t huge = (n + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t used = (n + page - 1) & ~(page - 1);
  void* base = mmap(nullptr, huge + kHuge, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  auto* p = reinterpret_cast<char*>(
      (reinterpret_cast<std::uintptr_t>(base) + kHuge - 1) & ~(kHuge - 1));
  madvise(p, huge, MADV_HUGEPAGE);
  madvise(p, used, MADV_POPULATE_WRITE);
  if (huge > used) madvise(p + used, huge - used, MADV_DONTNEED);
  return p;
}

enum class Block { fresh, backed, mapped };

// The German file read whole into fresh memory, its size in *bytes; the
// block backed first or mapped as `how` says. Answers where the bytes are.
char* readWhole(const std::string& path, long long* bytes, Block how,
                std::unique_ptr<char[]>& heap) {
  *bytes = -1;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  char* data = nullptr;
  if (fstat(fd, &st) == 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    if (how == Block::mapped) {
      data = mapBlock(size + 1);
    } else {
      heap.reset(new char[size + 1]);
      data = heap.get();
      if (how == Block::backed) backBlock(data, size);
    }
    long long got = 0;
    while (data != nullptr && got < st.st_size) {
      const ssize_t n =
          read(fd, data + got, static_cast<std::size_t>(st.st_size - got));
      if (n <= 0) break;
      got += n;
    }
    if (got == st.st_size) *bytes = got;
  }
  close(fd);
  return data;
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
    printProbe(end - start, residentKiB());
    kivLangMan_destroy(h);
  } else if (argc == 3 && (std::strcmp(argv[1], "floor") == 0 ||
                           std::strcmp(argv[1], "floor-backed") == 0 ||
                           std::strcmp(argv[1], "floor-mapped") == 0 ||
                           std::strcmp(argv[1], "floor-hashed") == 0)) {
    const bool hashed = std::strcmp(argv[1], "floor-hashed") == 0;
    const Block how = std::strcmp(argv[1], "floor-backed") == 0 ? Block::backed
                      : std::strcmp(argv[1], "floor-mapped") == 0
                          ? Block::mapped
                          : Block::fresh;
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
    const std::string german = dir + "/coreutils_de.kivLang";
    std::uint32_t ids = 0, sum = 0;
    bool loaded;
    long long bytes = 0;
    std::unique_ptr<char[]> whole;
    if (hashed) {
      loaded = kiv::bench::floorLoad(german, &ids, &sum);
    } else {
      readWhole(german, &bytes, how, whole);
      loaded = bytes > 0;
      ids = 1;
    }
    const long long end = nowNs();
    ok = files > 0 && loaded && ids > 0;
    printProbe(end - start + (sum & 0), residentKiB());
  } else if (argc == 2 && std::strcmp(argv[1], "gettext") == 0) {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    bindtextdomain("coreutils", "/usr/share/locale");
    const char* s = dgettext("coreutils", kMsgid);
    const long long end = nowNs();
    ok = std::strcmp(s, kGerman) == 0;
    printProbe(end - start, residentKiB());
  } else {
    std::fprintf(stderr,
                 "usage: %s kiv DIR | floor DIR | floor-backed DIR | "
                 "floor-mapped DIR | floor-hashed DIR | gettext\n",
                 argv[0]);
    return 2;
  }
  return ok ? 0 : 1;
}
