// SPDX-License-Identifier: MIT
// Languages and countries named in their own language.
#include "formats/native_names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kiv::tool {
namespace {

TEST(NativeNamesTest, NamesLanguagesAndCountriesInTheirOwnLanguage) {
  struct Case {
    const char* tag;
    const char* language;
    const char* country;
  };
  const std::vector<Case> cases = {
      {"de", "Deutsch", ""},
      {"de-ch", "Deutsch", "Schweiz"},
      {"de-de", "Deutsch", "Deutschland"},
      {"DE-AT", "Deutsch", "\xC3\x96sterreich"},
      {"fr-ca",
       "fran\xC3\xA7"
       "ais",
       "Canada"},
      {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", ""},
      {"sr-latn", "srpski", ""},
      {"sr-latn-rs", "srpski", "Srbija"},
      {"sr", "\xD1\x81\xD1\x80\xD0\xBF\xD1\x81\xD0\xBA\xD0\xB8", ""},
      // A country the table lacks keeps the language's name.
      {"de-xx", "Deutsch", ""},
      // A script or modifier it lacks gives nothing rather than the name
      // in another script.
      {"zh-hant-tw", "", ""},
      {"sr-deva", "", ""},
      {"xx", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const NativeNames names = nativeNamesOfTag(c.tag);
    EXPECT_EQ(names.language, c.language) << c.tag;
    EXPECT_EQ(names.country, c.country) << c.tag;
  }
}

TEST(NativeNamesTest, TablesAreSortedForTheirSearch) {
  for (std::size_t i = 1; i < kNativeLocaleCount; ++i) {
    EXPECT_LT(std::string(kNativeLocaleRows[i - 1].locale),
              std::string(kNativeLocaleRows[i].locale));
  }
  for (std::size_t i = 1; i < kNativeLanguageCount; ++i) {
    EXPECT_LT(std::string(kNativeLanguageRows[i - 1].key),
              std::string(kNativeLanguageRows[i].key));
  }
}

}  // namespace
}  // namespace kiv::tool
