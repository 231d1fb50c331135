// SPDX-License-Identifier: MIT
#include "tags/iso_tables.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace kiv {
namespace {

bool equalsIgnoringAsciiCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::int32_t findIsoLanguage(const char* code) {
  const std::size_t n = std::strlen(code);
  if (n != 2 && n != 3) return -1;
  // The index holds lower-case codes; only ASCII letters are folded.
  char lowered[4] = {};
  for (std::size_t i = 0; i < n; ++i) lowered[i] = asciiLower(code[i]);
  const IsoCodeIndex* first = n == 2 ? kIsoAlpha2Index : kIsoAlpha3Index;
  const IsoCodeIndex* last =
      first + (n == 2 ? kIsoAlpha2Count : kIsoAlpha3Count);
  const auto byBytes = [](const char* a, const char* b) {
    return std::strcmp(a, b) < 0;  // byte order, as the index is sorted
  };
  const IsoCodeIndex* at = std::lower_bound(
      first, last, lowered, [&](const IsoCodeIndex& e, const char* key) {
        return byBytes(e.code, key);
      });
  if (at == last || std::strcmp(at->code, lowered) != 0) return -1;
  return at->row;
}

const char* isoLanguageName(std::int32_t index) {
  return kIsoLanguageRows[index].name;
}

std::int32_t findIsoCountry(const char* code) {
  const std::size_t n = std::strlen(code);
  for (std::int32_t i = 0; i < kIsoCountryRowCount; ++i) {
    const char* rowCode = kIsoCountryRows[i].code;
    // Almost every row differs in its first letter: that cheap test first.
    if (n > 0 && asciiLower(rowCode[0]) != asciiLower(code[0])) continue;
    if (std::strlen(rowCode) == n && equalsIgnoringAsciiCase(rowCode, code, n))
      return i;
  }
  return -1;
}

const char* isoCountryName(std::int32_t index) {
  return kIsoCountryRows[index].name;
}

}  // namespace kiv
