// SPDX-License-Identifier: MIT
#include "tags/iso_tables.h"

#include <cstring>

namespace kiv {
namespace {

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// True when one of the "/"-separated alternatives of field is exactly the n
// bytes of `lowered` (the code with ASCII letters in lower case). An empty
// field holds no alternative. One pass over the field, no library calls:
// the catalog scan asks this of every row for every file, and most rows
// differ in their first byte.
inline bool fieldHolds(const char* field, const char* lowered, std::size_t n) {
  const char* piece = field;
  while (*piece != '\0') {
    std::size_t i = 0;
    while (i < n && piece[i] != '\0' && piece[i] != '/' &&
           asciiLower(piece[i]) == lowered[i]) {
      ++i;
    }
    if (i == n && (piece[i] == '\0' || piece[i] == '/')) return true;
    piece += i;
    while (*piece != '\0' && *piece != '/') ++piece;
    if (*piece == '\0') break;
    ++piece;
  }
  return false;
}

}  // namespace

std::int32_t findIsoLanguage(const char* code) {
  const std::size_t n = std::strlen(code);
  if (n != 2 && n != 3) return -1;
  char lowered[3];
  for (std::size_t i = 0; i < n; ++i) lowered[i] = asciiLower(code[i]);
  for (std::int32_t i = 0; i < kIsoLanguageRowCount; ++i) {
    const IsoLanguageRow& row = kIsoLanguageRows[i];
    const char* field = n == 2 ? row.alpha2 : row.alpha3;
    if (asciiLower(field[0]) != lowered[0]) {
      // The first byte rules the row out unless a second alternative
      // follows a first code of n bytes (bytes read: at most n + 1, never
      // past the terminator).
      std::size_t k = 0;
      while (k < n && field[k] != '\0') ++k;
      if (k < n || field[n] != '/') continue;
    }
    if (fieldHolds(field, lowered, n)) return i;
  }
  return -1;
}

const char* isoLanguageName(std::int32_t index) {
  return kIsoLanguageRows[index].name;
}

std::int32_t findIsoCountry(const char* code) {
  const std::size_t n = std::strlen(code);
  for (std::int32_t i = 0; i < kIsoCountryRowCount; ++i) {
    const char* rowCode = kIsoCountryRows[i].code;
    if (std::strlen(rowCode) == n && equalsIgnoringAsciiCase(rowCode, code, n))
      return i;
  }
  return -1;
}

const char* isoCountryName(std::int32_t index) {
  return kIsoCountryRows[index].name;
}

}  // namespace kiv
