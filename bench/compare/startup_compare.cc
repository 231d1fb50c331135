// SPDX-License-Identifier: MIT
// Start-up in fresh processes: every coreutils catalog installed under
// /usr/share/locale is turned into a language file (msgunfmt, then kivlang
// build), the German one also into a .qm (lconvert, lrelease) and into an
// ICU bundle of its messages whose ids ICU takes as keys (genrb). The
// probes then run in turn, `samples` times each (41 by default): the
// library, the floor of a start-up that reads the files (with and without
// hashing the German ids), gettext, Qt and ICU. Prints the median time of
// each, its ratio to the floor and the goal, and the median resident memory
// of each process once its first string is there.
//   kiv_startup_compare PROBE QT_PROBE ICU_PROBE KIVLANG [samples]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "gettext_catalog.h"
#include "icu_bundle.h"
#include "lang_file_generator.h"
#include "qt_catalog.h"
#include "resfile/lang_file_reader.h"
#include "support/kiv_text.h"
#include "support/utf_text.h"

extern char** environ;

namespace {

// Start-up at most this many times the floor of a design that reads the
// files.
constexpr double kGoal = 1.2;

struct Sample {
  long long ns = -1;
  long long kib = -1;
};

// Runs `args` and answers the two numbers it prints; ns < 0 on any failure.
Sample runProbe(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int rc =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  char buffer[64];
  ssize_t n;
  while (rc == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, n);
  close(pipeFds[0]);
  if (rc != 0) return {};
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return {};
  }
  Sample s;
  if (std::sscanf(out.c_str(), "%lld %lld", &s.ns, &s.kib) != 2) return {};
  return s;
}

// The German catalog's messages whose ids ICU takes as keys.
std::vector<kiv::bench::PoMessage> icuMessages(const std::string& file) {
  const std::u16string wide = std::filesystem::path(file).u16string();
  const kiv::LangFileContent content = kiv::readLangFileContent(wide.c_str());
  std::vector<kiv::bench::PoMessage> out;
  for (const kiv::StringRecord& r : content.tables.back().records) {
    if (r.id.isAbsent() || r.localString.isAbsent()) continue;
    std::string id = kiv::test::toUtf8(std::u16string(r.id.text()));
    if (!kiv::bench::isIcuKey(id)) continue;
    out.push_back({std::move(id),
                   kiv::test::toUtf8(std::u16string(r.localString.text()))});
  }
  return out;
}

double median(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? static_cast<double>(v[n / 2])
               : (static_cast<double>(v[n / 2 - 1]) +
                  static_cast<double>(v[n / 2])) /
                     2;
}

}  // namespace

struct Contender {
  const char* name;
  std::vector<std::string> args;
  std::vector<long long> ns;
  std::vector<long long> kib;
};

int main(int argc, char** argv) {
  using kiv::bench::runCommand;
  using kiv::bench::shellQuote;
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s PROBE QT_PROBE ICU_PROBE KIVLANG [samples]\n",
                 argv[0]);
    return 2;
  }
  const std::string probe = argv[1];
  const std::string qtProbe = argv[2];
  const std::string icuProbe = argv[3];
  const std::string kivlang = argv[4];
  const int samples = argc > 5 ? std::atoi(argv[5]) : 41;
  unsetenv("LANGUAGE");

  kiv::bench::BenchTempDir temp;
  const std::filesystem::path dir = temp.path() / "catalogs";
  std::filesystem::create_directory(dir);
  int files = 0;
  for (const auto& item :
       std::filesystem::directory_iterator("/usr/share/locale")) {
    const std::filesystem::path mo =
        item.path() / "LC_MESSAGES" / "coreutils.mo";
    if (!std::filesystem::exists(mo)) continue;
    std::string tag = item.path().filename().string();
    if (tag.find('@') != std::string::npos) continue;
    std::replace(tag.begin(), tag.end(), '_', '-');
    tag = kiv::asciiLowered(tag);
    const std::string po = (temp.path() / (tag + ".po")).string();
    const std::string file = (dir / ("coreutils_" + tag + ".kivLang")).string();
    if (!runCommand("msgunfmt -o " + shellQuote(po) + " " +
                    shellQuote(mo.string()) + " && " + shellQuote(kivlang) +
                    " build -q --tag " + tag + " -o " + shellQuote(file) + " " +
                    shellQuote(po) + " >/dev/null")) {
      std::fprintf(stderr, "cannot convert %s\n", mo.c_str());
      return 2;
    }
    ++files;
  }
  const std::filesystem::path qm = temp.path() / "coreutils_de.qm";
  std::string problem = kiv::bench::buildQmCatalog(temp.path() / "de.po", qm);
  const std::filesystem::path icuDir = temp.path() / "icu";
  const std::vector<kiv::bench::PoMessage> icu =
      icuMessages((dir / "coreutils_de.kivLang").string());
  if (problem.empty()) problem = kiv::bench::buildIcuBundle(icuDir, icu);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  std::fprintf(stderr,
               "%d catalogs converted (ICU's bundle: %zu messages); %d samples "
               "of each side\n",
               files, icu.size(), samples);

  const std::string d = dir.string();
  Contender contenders[] = {
      {"kiv_lang", {probe, "kiv", d}, {}, {}},
      {"floor", {probe, "floor", d}, {}, {}},
      {"floor, ids hashed", {probe, "floor-hashed", d}, {}, {}},
      {"floor, block backed", {probe, "floor-backed", d}, {}, {}},
      {"floor, block mapped", {probe, "floor-mapped", d}, {}, {}},
      {"gettext", {probe, "gettext"}, {}, {}},
      {"Qt", {qtProbe, qm.string()}, {}, {}},
      {"ICU", {icuProbe, icuDir.string()}, {}, {}},
  };
  for (int i = 0; i < samples; ++i) {
    for (Contender& c : contenders) {
      const Sample s = runProbe(c.args);
      if (s.ns < 0) {
        std::fprintf(stderr, "the %s probe failed\n", c.name);
        return 1;
      }
      c.ns.push_back(s.ns);
      c.kib.push_back(s.kib);
    }
  }
  auto us = [](const Contender& c) { return median(c.ns) / 1000.0; };
  const Contender& kiv = contenders[0];
  auto named = [&contenders](const char* name) -> const Contender& {
    for (const Contender& c : contenders) {
      if (std::string(c.name) == name) return c;
    }
    std::abort();  // every name asked for is in the list above
  };
  const Contender& floor = contenders[1];
  const double ratio = us(kiv) / us(floor);
  std::printf(
      "| start-up to the first German string, %d catalogs (median of %d fresh "
      "processes) | %.1f us | floor %.1f us (list; open, read 4 KiB, close "
      "each; the German file read whole) | %.3f | ratio <= %.1f | %s |\n",
      files, samples, us(kiv), us(floor), ratio, kGoal,
      ratio <= kGoal ? "yes" : "NO");
  static const char* const kWhy[] = {
      "",
      "",
      "the floor that also hashes every German id once",
      "the floor with its heap block backed in one request before the read, "
      "as kiv_lang backs a heap block",
      "the floor with its block mapped in huge pages before the read, as "
      "kiv_lang maps a large payload's block",
      "maps its catalog and reads only what the lookup touches",
      "maps its .qm",
      "maps its bundle",
  };
  for (std::size_t k = 2; k < std::size(contenders); ++k) {
    const Contender& c = contenders[k];
    std::printf(
        "| start-up, %s (%s) | %.1f us | kiv_lang %.1f us | kiv_lang / "
        "%s = %.3f | - | - |\n",
        c.name, kWhy[k], us(c), us(kiv), c.name, us(kiv) / us(c));
  }
  std::printf(
      "\n| resident memory once the first German string is there "
      "(median) | kiv_lang | gettext | Qt | ICU |\n|---|---|---|---|---|"
      "\n| KiB | %.0f | %.0f | %.0f | %.0f |\n",
      median(kiv.kib), median(named("gettext").kib), median(named("Qt").kib),
      median(named("ICU").kib));
  return 0;
}
