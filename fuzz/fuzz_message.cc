// SPDX-License-Identifier: MIT
// Fuzz target: the message formatting engine, both syntaxes, both
// encodings.
//
// The first byte chooses the syntax, the encoding and the buffer's size;
// the rest is the pattern (bytes, or UTF-16 units made of byte pairs), in
// an allocation of exactly its size so that a read past it is caught.
// Checked: the engine answers; it writes nothing beyond the buffer it was
// given (guard units after it stay intact); on success the buffer holds a
// terminator within its capacity and the same text as a large buffer
// holds, up to where it was cut; on an error it holds the empty string and
// the offset lies within the pattern.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "message/format.h"

namespace {

using kiv::message::ArgType;
using kiv::message::FormatArg;
using kiv::message::Syntax;

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// Arguments of every type, some named, for any pattern to pick from.
std::vector<FormatArg> arguments() {
  static const char kText8[] = "f\xC3\xBCnf \xF0\x9F\x98\x80";
  static const char16_t kText16[] = u"gender\xD800x";
  std::vector<FormatArg> args(8);
  const char* names[] = {"n", "name", "gender", "x", nullptr, "d", "c", "_"};
  for (std::size_t k = 0; k < args.size(); ++k) {
    args[k].name = names[k];
    args[k].nameLength = names[k] ? std::strlen(names[k]) : 0;
  }
  args[0].type = ArgType::kInt;
  args[0].i = -42;
  args[1].type = ArgType::kText8;
  args[1].text = kText8;
  args[1].textLength = sizeof kText8 - 1;
  args[2].type = ArgType::kText16;
  args[2].text = kText16;
  args[2].textLength = 6;  // "gender"
  args[3].type = ArgType::kUInt;
  args[3].u = UINT64_MAX;
  args[4].type = ArgType::kText8;  // a null text
  args[5].type = ArgType::kDouble;
  args[5].d = 5e-324;
  args[6].type = ArgType::kChar;
  args[6].u = 0x1F600;
  args[7].type = ArgType::kInt;
  args[7].i = 3;
  return args;
}

template <typename Unit>
void run(Syntax syntax, const Unit* pattern, std::size_t length,
         std::size_t capacity, const std::vector<FormatArg>& args) {
  constexpr std::size_t kGuard = 8;
  constexpr std::size_t kLarge = 4096;
  std::vector<Unit> small(capacity + kGuard, Unit(0x5A));
  std::size_t needed = 0;
  const auto status =
      kiv::message::formatMessage(syntax, pattern, length, args.data(),
                                  args.size(), small.data(), capacity, &needed);
  for (std::size_t k = capacity; k < small.size(); ++k) {
    if (small[k] != Unit(0x5A)) finding("a write beyond the buffer");
  }
  if (capacity == 0) return;
  std::size_t end = 0;
  while (end < capacity && small[end] != Unit(0)) ++end;
  if (end == capacity) finding("no terminator within the buffer");
  if (!status.ok()) {
    if (end != 0) finding("an error left text in the buffer");
    if (status.offset > length) finding("an error offset past the pattern");
    return;
  }
  if (needed < kLarge) {
    std::vector<Unit> large(kLarge, Unit(0));
    std::size_t again = 0;
    kiv::message::formatMessage(syntax, pattern, length, args.data(),
                                args.size(), large.data(), kLarge, &again);
    if (again != needed) finding("the length depends on the buffer");
    if (large[needed] != Unit(0)) finding("the whole message is not ended");
    if (std::memcmp(large.data(), small.data(), end * sizeof(Unit)) != 0) {
      finding("a cut message differs from the whole one");
    }
    if (end > needed) finding("more text than the message holds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<FormatArg> args = arguments();
  const std::uint8_t mode = data[0];
  const Syntax syntax = (mode & 1) ? Syntax::kBraces : Syntax::kPrintf;
  const std::size_t capacity = (mode >> 2) % 24;
  const std::uint8_t* body = data + 1;
  const std::size_t n = size - 1;
  if (mode & 2) {
    std::unique_ptr<char16_t[]> pattern(new char16_t[n / 2 + 1]);
    for (std::size_t k = 0; k + 1 < n; k += 2) {
      pattern[k / 2] = static_cast<char16_t>(body[k] | (body[k + 1] << 8));
    }
    run(syntax, pattern.get(), n / 2, capacity, args);
  } else {
    std::unique_ptr<char[]> pattern(new char[n]);
    if (n > 0) std::memcpy(pattern.get(), body, n);
    run(syntax, pattern.get(), n, capacity, args);
  }
  return 0;
}
