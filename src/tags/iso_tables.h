// SPDX-License-Identifier: MIT
// The built-in ISO language and country tables.
//
// Two constant tables give English names for language codes (the 3-letter
// codes of ISO 639-2 in both their bibliographic and terminology forms, and
// the 2-letter codes of ISO 639-1) and for the 2-letter country codes of
// ISO 3166-1. The text is 8-bit, ISO 8859-1: every name is ASCII except
// "C\xF4te D'ivoire (Ivory Coast)", "R\xE9union" and "Volap\xFCk". Names are
// kept exactly as stored, spaces at either end included.
//
// The row order is part of the contract: a lookup answers the first row
// that matches, and a few codes stand in two rows.
#pragma once

#include <cstdint>

namespace kiv {

// One language row. Each field is constant, zero-terminated text.
struct IsoLanguageRow {
  // One 3-letter code, or two joined by "/" (as "deu/ger"); empty in rows
  // that have only a 2-letter code. Lower case.
  const char* alpha3;
  // The 2-letter code, empty when the row has none; one row holds two codes
  // joined by "/" ("jv/jw"). Lower case.
  const char* alpha2;
  const char* name;
};

// One country row: the code (2 upper-case letters) and the English name.
struct IsoCountryRow {
  const char* code;
  const char* name;
};

inline constexpr std::int32_t kIsoLanguageRowCount = 404;
inline constexpr std::int32_t kIsoCountryRowCount = 245;

// The tables themselves (iso_tables_data.cc, generated).
extern const IsoLanguageRow kIsoLanguageRows[kIsoLanguageRowCount];
extern const IsoCountryRow kIsoCountryRows[kIsoCountryRowCount];

// Every alpha-2 (alpha-3) code of the language rows once, in byte order,
// with the first row that carries it: generated with the rows, so that a
// lookup is a binary search. The country index does the same for the
// country rows, their codes lowered (A-Z only).
struct IsoCodeIndex {
  char code[4];  // lower case, zero-terminated
  std::int32_t row;
};
extern const IsoCodeIndex kIsoAlpha2Index[];
extern const std::int32_t kIsoAlpha2Count;
extern const IsoCodeIndex kIsoAlpha3Index[];
extern const std::int32_t kIsoAlpha3Count;
extern const IsoCodeIndex kIsoCountryIndex[];
extern const std::int32_t kIsoCountryCount;

// The index of the first language row that carries code, or -1. A code of 2
// bytes is sought among the alpha-2 fields, one of 3 bytes among the alpha-3
// fields, each alternative of a field on its own; ASCII letters compare
// without regard to case, no other byte is folded. Any other length gives -1.
// REQUIRES: code is not null and zero-terminated.
std::int32_t findIsoLanguage(const char* code);

// The English name of language row index; never null, constant.
// REQUIRES: 0 <= index < kIsoLanguageRowCount (an index findIsoLanguage
// answered).
const char* isoLanguageName(std::int32_t index);

// The index of the first country row whose code equals code, ASCII letters
// compared without regard to case, or -1.
// REQUIRES: code is not null and zero-terminated.
std::int32_t findIsoCountry(const char* code);

// The English name of country row index; never null, constant.
// REQUIRES: 0 <= index < kIsoCountryRowCount.
const char* isoCountryName(std::int32_t index);

}  // namespace kiv
