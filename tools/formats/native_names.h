// SPDX-License-Identifier: MIT
// The native names of languages and countries ("Deutsch", "Schweiz"), from
// a table generated out of glibc's locale sources (generate_native_names.py
// writes native_names_data.cc), for sources that name their language but
// not its names (PO).
#pragma once

#include <cstddef>
#include <string>

namespace kiv::tool {

// One locale of the table: its gettext name ("de_CH", "sr_RS@latin"), the
// language's name and the country's name in that language (UTF-8; the
// country name may be empty where the locale gives none).
struct NativeLocaleRow {
  const char* locale;
  const char* language;
  const char* country;
};

// One language of the table: "language[@modifier]" ("de", "sr@latin") and
// its name in that language.
struct NativeLanguageRow {
  const char* key;
  const char* language;
};

// Both tables are sorted by key, in byte order.
extern const NativeLocaleRow kNativeLocaleRows[];
extern const std::size_t kNativeLocaleCount;
extern const NativeLanguageRow kNativeLanguageRows[];
extern const std::size_t kNativeLanguageCount;

struct NativeNames {
  std::string language;  // empty when the table does not know it
  std::string country;   // empty without a country, or when unknown
};

// The native names for a language tag ("de-ch" gives "Deutsch" and
// "Schweiz", "sr-latn" gives "srpski" and no country). A tag whose locale
// the table lacks takes the name of its language (with its script or
// modifier, as "sr@latin") and no country name; a script or modifier the
// table does not know gives no names rather than those of another script.
NativeNames nativeNamesOfTag(const std::string& tag);

}  // namespace kiv::tool
