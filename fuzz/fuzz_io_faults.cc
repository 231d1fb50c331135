// SPDX-License-Identifier: MIT
// Fuzz target: a language file read and written while one system call
// fails (platform/testing/fault_injection.h).
//
// Input: a call kind, a fault, k (two bytes), an operation, then a language
// file. The file is the only language file of a directory of this
// process's own, beside two companion files. With the k-th call of the
// kind failing, the operation runs: a manager over the directory that
// selects every language and looks up one id; a companion-file search; or
// a write of the file's content (read back without faults) over an
// existing target. The answers must stay within the contract: a manager,
// 0 or 1 from setCurrentLang, the right companion file or null, the
// target either the previous file or the whole new one, no temporary file
// beside it, no file or listing left open, and the same answers as without
// the fault when it only delays a call.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "kiv_lang.h"
#include "platform/testing/fault_injection.h"
#include "resfile/lang_file_reader.h"
#include "resfile/lang_file_writer.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kiv::sys::faults::Call;
using kiv::sys::faults::Fault;
using kiv::sys::faults::FaultInjector;

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// A directory of this process's own, removed at exit.
struct Place {
  kiv::test::TempDir base{"fuzz_io"};
  fs::path dir = base.path() / "lang";  // the language file, companion files
  fs::path out = base.path() / "out";   // the writer's target, alone
  fs::path target = out / "t.kivLang";
  std::u16string dirText = dir.generic_u16string();
  std::u16string targetText = target.generic_u16string();

  Place() {
    base.makeDirectory("lang");
    base.makeDirectory("out");
    kiv::test::writeFileText(dir / "help_de.txt", "x");
    kiv::test::writeFileText(dir / "help_en-us.txt", "x");
  }
};

const Place& place() {
  static const Place p;
  return p;
}

std::optional<std::u16string> maybe(const kivChar* s) {
  if (s == nullptr) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(s));
}

const kivChar* k(const std::u16string& s) {
  return reinterpret_cast<const kivChar*>(s.c_str());
}

// A manager over the directory: every language selected, one id looked up.
// Answers the catalog's size and the sum of the selection results.
std::pair<int, int> useManager() {
  kivLangManHandle h = kivLangMan_create(k(place().dirText), k(u"f_"), nullptr);
  if (h == nullptr) finding("create gave null");
  const int count = kivLangMan_getLangCount(h);
  if (count < 0 || count > 1) finding("catalog of one file lists more");
  int selected = 0;
  for (int i = 0; i < count; ++i) {
    const int r = kivLangMan_setCurrentLang(h, i);
    if (r != 0 && r != 1) finding("setCurrentLang not 0 or 1");
    selected += r;
    const std::u16string fallback = u"fb";
    if (kivLangMan_getLocalString(h, k(u"id"), k(fallback)) == nullptr)
      finding("lookup with a fallback gave null");
  }
  kivLangMan_destroy(h);
  return {count, selected};
}

std::optional<std::u16string> findFile() {
  kivLangManHandle h =
      kivLangMan_create(k(place().dirText), k(u"nothing_"), nullptr);
  if (h == nullptr) finding("create gave null");
  const std::optional<std::u16string> got = maybe(kivLangMan_findLocalFile(
      h, k(place().dirText), k(u"help_"), k(u".txt"), k(u"de")));
  kivLangMan_destroy(h);
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 5) return 0;
  const Call call =
      kiv::sys::faults::kAllCalls[data[0] %
                                  std::size(kiv::sys::faults::kAllCalls)];
  const Fault fault =
      kiv::sys::faults::kAllFaults[data[1] %
                                   std::size(kiv::sys::faults::kAllFaults)];
  if (!kiv::sys::faults::fits(call, fault)) return 0;
  const std::uint64_t kth =
      1 + (static_cast<std::uint64_t>(data[2]) | data[3] << 8) % 512;
  const int operation = data[4] % 3;
  // Faults that are absorbed (the call made again or continued) or that
  // hit a mere hint must leave every answer as without them.
  const bool transparent = fault == Fault::interrupted ||
                           fault == Fault::shortTransfer ||
                           call == Call::memory;
  {
    std::ofstream file(place().dir / "f_0.kivLang",
                       std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 5),
               static_cast<std::streamsize>(size - 5));
  }
  static FaultInjector injector;

  if (operation == 0) {
    const auto clean = useManager();
    injector.arm(call, kth, fault);
    const auto got = useManager();
    const bool hit = injector.fired();
    injector.disarm();
    if ((!hit || transparent) && got != clean)
      finding("a fault that struck nowhere changed the answers");
    if (got.first > clean.first || got.second > clean.second)
      finding("a fault added a language");
  } else if (operation == 1) {
    const auto clean = findFile();
    injector.arm(call, kth, fault);
    const auto got = findFile();
    const bool hit = injector.fired();
    injector.disarm();
    if (got && got != clean) finding("findLocalFile answered another file");
    if ((!hit || transparent) && got != clean)
      finding("a delayed call changed findLocalFile");
  } else {
    kiv::LangFileContent content;
    try {
      content = kiv::readLangFileContent(reinterpret_cast<const kiv::WChar*>(
          (place().dir / "f_0.kivLang").generic_u16string().c_str()));
      kiv::writeLangFile(place().targetText.c_str(), content);
    } catch (...) {
      return 0;  // damaged input: nothing to write
    }
    const std::string next = kiv::test::readFileText(place().target);
    kiv::writeLangFile(place().targetText.c_str(), kiv::LangFileContent{});
    const std::string previous = kiv::test::readFileText(place().target);
    bool written = true;
    injector.arm(call, kth, fault);
    try {
      kiv::writeLangFile(place().targetText.c_str(), content);
    } catch (...) {
      written = false;
    }
    const bool hit = injector.fired();
    injector.disarm();
    const std::string now = kiv::test::readFileText(place().target);
    if (written && now != next) finding("the target is not the new file");
    if (!written && now != previous)
      finding("a failed write changed the target");
    if ((!hit || transparent) && !written)
      finding("a delayed call failed the write");
    int names = 0;
    for (const auto& e : fs::directory_iterator(place().out)) {
      (void)e;
      ++names;
    }
    if (names != 1) finding("a temporary file was left behind");
  }
  if (injector.openObjects() != 0) finding("a file or listing was left open");
  return 0;
}
