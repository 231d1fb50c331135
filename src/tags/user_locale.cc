// SPDX-License-Identifier: MIT
#include "tags/user_locale.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/text.h"

namespace kiv {
namespace {

constexpr int kWorkSize = 32;

// Asks query for `type` into buffer (size bytes) and answers the length of
// the text written, or -1 when the query fails. An answer without its
// terminator inside the room counts as a failure, so that a query that
// misbehaves can never make the text run past the work buffer.
int ask(const LocaleQuery& query, std::uint32_t locale, std::uint32_t type,
        char* buffer, int size) {
  if (size <= 0) return -1;  // size 0 would be a size query, not an answer
  const int written = query(locale, type, buffer, size);
  if (written <= 0 || written > size) return -1;
  const void* end = std::memchr(buffer, '\0', static_cast<std::size_t>(size));
  if (end == nullptr) return -1;
  return static_cast<int>(static_cast<const char*>(end) - buffer);
}

}  // namespace

LangTag userLocaleTagWith(std::uint32_t locale, const LocaleQuery& query) {
  char text[kWorkSize + 1] = {};  // one spare byte: always terminated

  // Language part.
  int length = ask(query, locale, sys::kLocaleIso639LangName, text, kWorkSize);
  if (length < 0) {
    length = ask(query, locale, sys::kLocaleAbbrevLangName, text, kWorkSize);
    if (length > 2) {
      // The abbreviated name is the ISO code and a third letter ("ENU").
      length = 2;
    }
  }
  if (length < 0) length = 0;

  // Country part, right after the "-", in the room that is left.
  text[length] = '-';
  char* country = text + length + 1;
  const int room = kWorkSize - (length + 1);
  int countryLength =
      ask(query, locale, sys::kLocaleIso3166CtryName, country, room);
  if (countryLength < 0) {
    countryLength =
        ask(query, locale, sys::kLocaleAbbrevCtryName, country, room);
    // Only a two-letter abbreviation is a country code.
    if (countryLength != 2) countryLength = -1;
  }
  if (countryLength <= 0) {
    text[length] = '\0';  // no country: no "-" either
  } else {
    country[countryLength] = '\0';
  }

  WString wide;
  for (const char* p = text; *p != '\0'; ++p) {
    wide.push_back(
        asciiLower(static_cast<WChar>(static_cast<unsigned char>(*p))));
  }
  return LangTag(wide.c_str());
}

LangTag userLocaleTag(std::uint32_t locale) {
  return userLocaleTagWith(locale, &sys::getLocaleInfoA);
}

}  // namespace kiv
