// SPDX-License-Identifier: MIT
#include "tags/iso_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace kiv {
namespace {

// A code's 4 bytes, the first the most significant.
std::uint32_t sortKey(const char (&code)[4]) {
  std::uint32_t key = 0;
  for (const char c : code) key = (key << 8) | static_cast<unsigned char>(c);
  return key;
}

// The row of code in the index [first, last), or -1. Codes of more than 3
// bytes are in no index; A-Z are lowered first, as in the index.
std::int32_t findInIndex(const char* code, const IsoCodeIndex* first,
                         const IsoCodeIndex* last) {
  char lowered[4] = {};
  for (std::size_t i = 0; code[i] != 0; ++i) {
    if (i == 3) return -1;
    lowered[i] = asciiLower(code[i]);
  }
  // Every code fills its 4 bytes, zeros after the text, so its bytes read
  // as one big-endian number order the codes as the index is sorted (byte
  // order) and equal numbers are equal codes: the search compares numbers.
  const std::uint32_t key = sortKey(lowered);
  const IsoCodeIndex* at = std::lower_bound(
      first, last, key, [](const IsoCodeIndex& e, std::uint32_t k) {
        return sortKey(e.code) < k;
      });
  if (at == last || sortKey(at->code) != key) return -1;
  return at->row;
}

}  // namespace

std::int32_t findIsoLanguage(const char* code) {
  const std::size_t n = std::strlen(code);
  if (n != 2 && n != 3) return -1;
  return n == 2 ? findInIndex(code, kIsoAlpha2Index,
                              kIsoAlpha2Index + kIsoAlpha2Count)
                : findInIndex(code, kIsoAlpha3Index,
                              kIsoAlpha3Index + kIsoAlpha3Count);
}

const char* isoLanguageName(std::int32_t index) {
  return kIsoLanguageRows[index].name;
}

std::int32_t findIsoCountry(const char* code) {
  // The empty code is in no index, as no row's code is empty.
  return findInIndex(code, kIsoCountryIndex,
                     kIsoCountryIndex + kIsoCountryCount);
}

const char* isoCountryName(std::int32_t index) {
  return kIsoCountryRows[index].name;
}

}  // namespace kiv
