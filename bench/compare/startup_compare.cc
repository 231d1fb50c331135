// SPDX-License-Identifier: MIT
// Start-up beside gettext's, in fresh processes: every coreutils catalog
// installed under /usr/share/locale is turned into a language file
// (msgunfmt, then kivlang build), and kiv_startup_probe runs alternately as
// "kiv DIR", as "gettext" and as "floor DIR", `samples` times each (41 by
// default). Prints the median of each, the ratio to gettext's and the goal,
// and the floor beside both.
//   kiv_startup_compare PROBE KIVLANG [samples]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gettext_catalog.h"
#include "lang_file_generator.h"
#include "support/kiv_text.h"

extern char** environ;

namespace {

constexpr double kGoal = 2.5;

// Runs `args` and answers the number it prints; -1 on any failure.
long long runProbe(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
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
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::atoll(out.c_str());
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

int main(int argc, char** argv) {
  using kiv::bench::runCommand;
  using kiv::bench::shellQuote;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROBE KIVLANG [samples]\n", argv[0]);
    return 2;
  }
  const std::string probe = argv[1];
  const std::string kivlang = argv[2];
  const int samples = argc > 3 ? std::atoi(argv[3]) : 41;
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
                    " build --tag " + tag + " -o " + shellQuote(file) + " " +
                    shellQuote(po) + " >/dev/null")) {
      std::fprintf(stderr, "cannot convert %s\n", mo.c_str());
      return 2;
    }
    ++files;
  }
  std::fprintf(stderr, "%d catalogs converted; %d samples of each side\n",
               files, samples);

  std::vector<long long> kiv, gettext, floor;
  for (int i = 0; i < samples; ++i) {
    const long long a = runProbe({probe, "kiv", dir.string()});
    const long long b = runProbe({probe, "gettext"});
    const long long c = runProbe({probe, "floor", dir.string()});
    if (a < 0 || b < 0 || c < 0) {
      std::fprintf(stderr,
                   "a probe failed (kiv %lld, gettext %lld, floor %lld)\n", a,
                   b, c);
      return 1;
    }
    kiv.push_back(a);
    gettext.push_back(b);
    floor.push_back(c);
  }
  const double k = median(kiv) / 1000.0, g = median(gettext) / 1000.0;
  const double f = median(floor) / 1000.0;
  const double ratio = k / g;
  std::printf(
      "| start-up to the first German string, %d catalogs (median of %d fresh "
      "processes) | %.1f us | gettext %.1f us | %.3f | ratio <= %.1f | %s |\n",
      files, samples, k, g, ratio, kGoal, ratio <= kGoal ? "yes" : "NO");
  std::printf(
      "| (for comparison) the floor of a start-up that reads the files: list, "
      "open + 4 KiB + close each, the German file read whole, its ids hashed | "
      "%.1f us | gettext %.1f us | %.3f | - | - |\n",
      f, g, f / g);
  std::printf(
      "| start-up against that floor | %.1f us | floor %.1f us | %.3f | - | - "
      "|\n",
      k, f, k / f);
  return 0;
}
