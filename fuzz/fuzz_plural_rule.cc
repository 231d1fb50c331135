// SPDX-License-Identifier: MIT
// Fuzz target: the plural rule's parser and evaluator.
//
// The input is a Plural-Forms text (bytes), parsed as bytes and as UTF-16
// units widened from them. Checked: a rejected text leaves the default rule
// (two forms, n != 1); an accepted one declares 1 to 6 forms and a program
// within its bound; both parses agree; evaluation answers for a spread of
// counts, the same twice (it keeps no state), and always as the program
// alone answers (the table of small counts and the period of large ones
// are shortcuts only).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resfile/plural_rule.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

const std::uint64_t kCounts[] = {0,
                                 1,
                                 2,
                                 3,
                                 5,
                                 11,
                                 21,
                                 101,
                                 111,
                                 1000000,
                                 std::uint64_t{1} << 31,
                                 (std::uint64_t{1} << 32) + 1,
                                 (std::uint64_t{1} << 63) + 5,
                                 UINT64_MAX};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  kiv::PluralRule bytes;
  const bool ok = bytes.parse(text, size);
  if (ok) {
    if (bytes.formCount() < 1 || bytes.formCount() > kiv::PluralRule::kMaxForms)
      finding("an accepted rule with nplurals outside 1..6");
    if (bytes.programSize() > kiv::PluralRule::kMaxOps)
      finding("a program beyond its bound");
  } else if (bytes.formCount() != 2 || bytes.evaluate(1) != 0 ||
             bytes.evaluate(2) != 1 || bytes.evaluate(0) != 1) {
    finding("a rejected rule did not leave the default");
  }
  if (size <= kiv::PluralRule::kMaxTextLength) {
    std::u16string wide;
    for (std::size_t i = 0; i < size; ++i) wide.push_back(data[i]);
    kiv::PluralRule units;
    const bool wideOk = units.parse(wide.data(), wide.size());
    // Bytes beyond ASCII differ between the two (one byte each against
    // one unit each), so only pure ASCII must agree.
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i) ascii = ascii && data[i] < 0x80;
    if (ascii && wideOk != ok) finding("byte and unit parses disagree");
    if (ascii && ok) {
      for (std::uint64_t n : kCounts) {
        if (units.evaluate(n) != bytes.evaluate(n))
          finding("parses evaluate apart");
      }
    }
  }
  for (std::uint64_t n : kCounts) {
    if (bytes.evaluate(n) != bytes.evaluate(n))
      finding("evaluation keeps state");
    if (bytes.evaluate(n) != bytes.runProgram(n))
      finding("a shortcut differs from the program");
  }
  // Counts taken from the input's last bytes, beyond the table.
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i)
    n = n << 8 | data[size - 1 - i];
  for (std::uint64_t m : {n, n | (std::uint64_t{1} << 40), n + 1024}) {
    if (bytes.evaluate(m) != bytes.runProgram(m))
      finding("a shortcut differs from the program");
  }
  return 0;
}
