// SPDX-License-Identifier: MIT
#include "tags/iso_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/kiv_text.h"

namespace kiv {
namespace {

struct LanguageCase {
  const char* code;
  std::int32_t row;  // -1: not found
  const char* name;  // checked when row is not -1
};

TEST(IsoLanguage, LookupsFindTheFirstMatchingRow) {
  const LanguageCase cases[] = {
      {"EN", 104, "English"},
      {"en", 104, "English"},
      {"eng", 104, "English"},
      {"ENG", 104, "English"},
      {"eNg", 104, "English"},
      {"ger", 131, "German"},
      {"deu", 131, "German"},
      {"de", 131, "German"},
      {"jw", 174, "Javanese"},
      {"jv", 174, "Javanese"},
      {"jav", 174, "Javanese"},
      {"jaw", 174, "Javanese"},
      // be stands in two rows; the first one wins.
      {"be", 52, "Breton"},
      {"bel", 57, "Byelorussian"},
      // Rows 164, 226 and 345 repeat codes of earlier rows.
      {"ine", 161, "Indo-European (Other)"},
      {"mak", 222, "Macedonian"},
      {"ssw", 329, "Siswant"},
      {"ss", 329, "Siswant"},
      // Rows without a 3-letter code.
      {"hr", 86, "Croatian"},
      {"sr", 317, "Serbian"},
      {"ab", 0, "Abkhazian"},
      {"abk", 0, "Abkhazian"},
      {"zun", 403, "Zuni"},
      {"zu", 402, "Zulu"},
      // Both alternatives of every two-code field.
      {"alb", 10, "Albanian"},
      {"sqi", 10, "Albanian"},
      {"gae", 125, "Gaelic (Scots)"},
      {"gdh", 125, "Gaelic (Scots)"},
      {"esl", 339, "Spanish"},
      {"SPA", 339, "Spanish"},
      {"ell", 140, "Greek, Modern (1453-)"},
      {"gre", 140, "Greek, Modern (1453-)"},
      {"cym", 391, "Welsh"},
      {"wel", 391, "Welsh"},
      // A 2-letter code is sought among the 2-letter fields only: ac is the
      // start of ace, not a code.
      {"ac", -1, nullptr},
      {"ce", -1, nullptr},  // start of ces, cel, ...
      {"ge", -1, nullptr},  // start of ger
      // Any other length.
      {"", -1, nullptr},
      {"e", -1, nullptr},
      {"engl", -1, nullptr},
      {"deu/ger", -1, nullptr},
      {"jv/jw", -1, nullptr},
      // A piece of a field, or a field with its separator, is no code.
      {"de/", -1, nullptr},
      {"/", -1, nullptr},
      {"j/", -1, nullptr},
      // Nothing but A-Z folds: '@' (0x40) is not '`' (0x60), and bytes with
      // the high bit set never equal a letter.
      {"@b", -1, nullptr},
      {"\xC1\xC2", -1, nullptr},
      {"qq", -1, nullptr},
      {"qqq", -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("code \"") + c.code + "\"");
    const std::int32_t row = findIsoLanguage(c.code);
    EXPECT_EQ(row, c.row);
    if (c.row >= 0 && row == c.row) {
      EXPECT_STREQ(isoLanguageName(row), c.name);
    }
  }
}

struct CountryCase {
  const char* code;
  std::int32_t row;
  const char* name;
};

TEST(IsoCountry, LookupsCompareTheWholeCode) {
  const CountryCase cases[] = {
      {"us", 224, "United States of America"},
      {"US", 224, "United States of America"},
      {"uS", 224, "United States of America"},
      {"uk", -1, nullptr},
      {"ZZ", 244, "Unknown or unspecified country "},
      {"AD", 0, "Andorra"},
      {"de", 55, nullptr},
      {"ch", 40, nullptr},
      // MN stands before MM.
      {"MN", 139, nullptr},
      {"MM", 140, nullptr},
      {"gb", 76, "United Kingdom (Great Britain)"},
      {"yu", 239, "Yugoslavia"},
      {"", -1, nullptr},
      {"U", -1, nullptr},
      {"USA", -1, nullptr},
      {"us ", -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("code \"") + c.code + "\"");
    const std::int32_t row = findIsoCountry(c.code);
    EXPECT_EQ(row, c.row);
    if (c.name != nullptr && row == c.row) {
      EXPECT_STREQ(isoCountryName(row), c.name);
    }
  }
}

TEST(IsoTables, RowCountsAndOrderOfKeys) {
  EXPECT_EQ(kIsoLanguageRowCount, 404);
  EXPECT_EQ(kIsoCountryRowCount, 245);
  EXPECT_STREQ(kIsoLanguageRows[164].alpha3, "ine");
  EXPECT_STREQ(kIsoLanguageRows[226].alpha3, "mak");
  EXPECT_STREQ(kIsoLanguageRows[345].alpha3, "ssw");
  EXPECT_STREQ(kIsoLanguageRows[86].alpha3, "");
  EXPECT_STREQ(kIsoLanguageRows[317].alpha3, "");
  EXPECT_STREQ(kIsoLanguageRows[403].alpha3, "zun");
  EXPECT_STREQ(kIsoCountryRows[244].code, "ZZ");
  // Codes are stored in lower case (languages) and upper case (countries);
  // every row has a code and a name.
  for (std::int32_t i = 0; i < kIsoLanguageRowCount; ++i) {
    const IsoLanguageRow& row = kIsoLanguageRows[i];
    SCOPED_TRACE("language row " + std::to_string(i));
    EXPECT_TRUE(row.alpha3[0] != '\0' || row.alpha2[0] != '\0');
    EXPECT_NE(row.name[0], '\0');
    for (const char* field : {row.alpha3, row.alpha2}) {
      for (const char* p = field; *p; ++p) {
        EXPECT_TRUE((*p >= 'a' && *p <= 'z') || *p == '/') << field;
      }
    }
  }
  for (std::int32_t i = 0; i < kIsoCountryRowCount; ++i) {
    const IsoCountryRow& row = kIsoCountryRows[i];
    SCOPED_TRACE("country row " + std::to_string(i));
    ASSERT_EQ(std::strlen(row.code), 2u);
    EXPECT_TRUE(row.code[0] >= 'A' && row.code[0] <= 'Z');
    EXPECT_TRUE(row.code[1] >= 'A' && row.code[1] <= 'Z');
    EXPECT_NE(row.name[0], '\0');
    // Every code but the repeated ones is found at its own row.
    EXPECT_EQ(findIsoCountry(row.code), i);
  }
}

TEST(IsoTables, EveryLanguageCodeLeadsToARowThatHoldsIt) {
  // A lookup of any stored code answers that row or an earlier row holding
  // the same code; exactly rows 164, 226 and 345 are shadowed completely.
  int shadowed = 0;
  for (std::int32_t i = 0; i < kIsoLanguageRowCount; ++i) {
    const IsoLanguageRow& row = kIsoLanguageRows[i];
    bool reachable = false;
    for (const char* field : {row.alpha3, row.alpha2}) {
      std::string text(field);
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string code = text.substr(start, end - start);
        const std::int32_t found = findIsoLanguage(code.c_str());
        EXPECT_GE(found, 0) << code;
        EXPECT_LE(found, i) << code;
        if (found == i) reachable = true;
        start = end + 1;
      }
    }
    if (!reachable) {
      ++shadowed;
      EXPECT_TRUE(i == 164 || i == 226 || i == 345) << "row " << i;
    }
  }
  EXPECT_EQ(shadowed, 3);
}

// The first row whose field (alpha-2 for two bytes, alpha-3 for three) has
// `code` as one of its "/"-separated alternatives, ASCII case folded: the
// lookup's rule, spelled out as a scan of the rows.
std::int32_t firstRowHolding(const std::string& code) {
  const std::string lowered = asciiLowered(code);
  for (std::int32_t i = 0; i < kIsoLanguageRowCount; ++i) {
    const std::string field = code.size() == 2 ? kIsoLanguageRows[i].alpha2
                                               : kIsoLanguageRows[i].alpha3;
    std::size_t start = 0;
    while (start < field.size()) {
      std::size_t end = field.find('/', start);
      if (end == std::string::npos) end = field.size();
      if (field.compare(start, end - start, lowered) == 0) return i;
      start = end + 1;
    }
  }
  return -1;
}

// Every code of two and of three letters, in lower and in upper case (and
// a few with other bytes), answers what the scan of the rows answers.
TEST(IsoTables, LookupAgreesWithAScanOfTheRowsForEveryLetterCode) {
  int found = 0;
  for (int length = 2; length <= 3; ++length) {
    const int total = length == 2 ? 26 * 26 : 26 * 26 * 26;
    for (int n = 0; n < total; ++n) {
      std::string code;
      for (int k = 0, v = n; k < length; ++k, v /= 26) {
        code.insert(code.begin(), static_cast<char>('a' + v % 26));
      }
      const std::int32_t expected = firstRowHolding(code);
      ASSERT_EQ(findIsoLanguage(code.c_str()), expected) << code;
      std::string upper = code;
      upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
      ASSERT_EQ(findIsoLanguage(upper.c_str()), expected) << upper;
      found += expected >= 0;
    }
  }
  EXPECT_GT(found, 500);
  for (const char* odd : {"d\xE9", "de/", "/", "e1", "\xC4\xC4", "jv/jw"}) {
    EXPECT_EQ(findIsoLanguage(odd), firstRowHolding(odd)) << odd;
  }
}

// The first country row whose code equals `code`, ASCII case folded: the
// lookup's rule, spelled out as a scan of the rows.
std::int32_t firstCountryRow(const std::string& code) {
  for (std::int32_t i = 0; i < kIsoCountryRowCount; ++i) {
    if (asciiLowered(std::string(kIsoCountryRows[i].code)) ==
        asciiLowered(code)) {
      return i;
    }
  }
  return -1;
}

// Every code of one to three letters, in lower, upper and mixed case (and a
// few with other bytes), answers what the scan of the rows answers.
TEST(IsoTables, CountryLookupAgreesWithAScanOfTheRowsForEveryLetterCode) {
  int found = 0;
  for (int length = 1; length <= 3; ++length) {
    int total = 1;
    for (int k = 0; k < length; ++k) total *= 26;
    for (int n = 0; n < total; ++n) {
      std::string code;
      for (int k = 0, v = n; k < length; ++k, v /= 26) {
        code.insert(code.begin(), static_cast<char>('a' + v % 26));
      }
      const std::int32_t expected = firstCountryRow(code);
      ASSERT_EQ(findIsoCountry(code.c_str()), expected) << code;
      std::string mixed = code;
      mixed[0] = static_cast<char>(mixed[0] - 'a' + 'A');
      ASSERT_EQ(findIsoCountry(mixed.c_str()), expected) << mixed;
      ASSERT_EQ(findIsoCountry(asciiUppered(code).c_str()), expected) << code;
      found += expected >= 0;
    }
  }
  EXPECT_GT(found, 200);
  for (const char* odd :
       {"d\xC9", "D\xE9", "u", "usa", "usab", "u1", "\xC4\xC4"}) {
    EXPECT_EQ(findIsoCountry(odd), firstCountryRow(odd)) << odd;
  }
}

TEST(IsoTables, LatinOneNamesAndSpacesAtAnEnd) {
  EXPECT_STREQ(isoCountryName(41), "C\xF4te D'ivoire (Ivory Coast)");
  EXPECT_STREQ(isoCountryName(181), "R\xE9union");
  EXPECT_STREQ(isoLanguageName(385), "Volap\xFCk");
  EXPECT_STREQ(isoLanguageName(164), " Interlingue");
  EXPECT_STREQ(isoCountryName(135), "Moldova, Republic of ");
  EXPECT_STREQ(isoCountryName(findIsoCountry("zz")),
               "Unknown or unspecified country ");

  // Those three are the only names with a byte outside ASCII.
  int nonAscii = 0;
  auto count = [&](const char* name) {
    for (const char* p = name; *p; ++p) {
      if (static_cast<unsigned char>(*p) >= 0x80) {
        ++nonAscii;
        return;
      }
    }
  };
  for (const auto& row : kIsoLanguageRows) count(row.name);
  for (const auto& row : kIsoCountryRows) count(row.name);
  EXPECT_EQ(nonAscii, 3);
}

}  // namespace
}  // namespace kiv
