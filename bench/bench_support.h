// SPDX-License-Identifier: MIT
// What every benchmark program sets up the same way: Google Benchmark's
// start, and a manager over a directory with its one language selected.
// Temporary directories and text conversion come from the test support
// (tests/support), shared with the tests and fuzzers.
#pragma once

#include <filesystem>
#include <string>

#include "kiv_lang.h"

namespace kiv::bench {

// The prefix of the benchmarks' language file names.
constexpr const char16_t* kBenchPrefix = u"kivbench_";

// Initialises Google Benchmark from the command line; false when an
// argument is not its own (the program then exits with 1).
bool startBenchmarks(int* argc, char** argv);

// A manager over `dir` (files named `prefix`...) with its only language
// selected; ok() tells whether that worked. Inline, so that a benchmark
// that does not use it needs no kiv_lang.
class Manager {
 public:
  explicit Manager(const std::filesystem::path& dir,
                   const char16_t* prefix = kBenchPrefix) {
    const std::u16string d = dir.u16string();
    handle_ = kivLangMan_create(d.c_str(), prefix, nullptr);
    ok_ = handle_ != nullptr && kivLangMan_getLangCount(handle_) == 1 &&
          kivLangMan_setCurrentLang(handle_, 0) == 1;
  }
  ~Manager() { kivLangMan_destroy(handle_); }
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  kivLangManHandle get() const { return handle_; }
  bool ok() const { return ok_; }

 private:
  kivLangManHandle handle_ = nullptr;
  bool ok_ = false;
};

}  // namespace kiv::bench
