// SPDX-License-Identifier: MIT
// Fuzz target: file names between bytes and UTF-16.
//
// The first byte picks the direction. Even: the rest is a POSIX name (bytes);
// its UTF-16 form must convert back to exactly those bytes, and hold no lone
// surrogate outside the escapes U+DC80..U+DCFF. Odd: the rest is UTF-16LE
// units; when they convert to bytes, those bytes must convert back to the
// very same units (no two UTF-16 names open one file), and units without
// any lone surrogate must always convert.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf_convert.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Whether the units hold a surrogate without its partner.
bool hasLoneSurrogate(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
      ++i;
    } else if (isHigh(units[i]) || isLow(units[i])) {
      return true;
    }
  }
  return false;
}

void bytesFirst(std::string_view bytes) {
  const std::u16string units = kiv::sys::fileNameToUtf16(bytes);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (isHigh(u) && i + 1 < units.size() && isLow(units[i + 1])) {
      ++i;
    } else if ((isHigh(u) || isLow(u)) && !(u >= 0xDC80 && u <= 0xDCFF)) {
      finding("a listed name holds a lone surrogate that is no escape");
    }
  }
  std::string back;
  if (!kiv::sys::fileNameFromUtf16(units, back))
    finding("a listed name is refused");
  if (back != bytes)
    finding("a listed name does not convert back to its bytes");
}

void unitsFirst(std::u16string_view units) {
  std::string bytes;
  const bool ok = kiv::sys::fileNameFromUtf16(units, bytes);
  if (!ok) {
    if (!hasLoneSurrogate(units)) finding("well-formed UTF-16 refused");
    return;
  }
  if (kiv::sys::fileNameToUtf16(bytes) != units) {
    finding("two UTF-16 names give the same bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1),
                              size - 1);
  if ((data[0] & 1) == 0) {
    bytesFirst(rest);
  } else {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
      units.push_back(
          static_cast<char16_t>(static_cast<std::uint8_t>(rest[i]) |
                                static_cast<std::uint8_t>(rest[i + 1]) << 8));
    }
    unitsFirst(units);
  }
  return 0;
}
