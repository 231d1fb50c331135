// SPDX-License-Identifier: MIT
// Locale names as tags and back.
#include "base/locale_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf_text.h"

namespace kiv::tool {
namespace {

// Checks four functions that carry a language between gettext's spelling (sr_RS@latin), a
// lower-case tag (sr-latn-rs) and the name of a PO file. The tests are tables of inputs and
// expected results and share no state. The first two turn names into tags and back, the third
// finds a name in a path, and the last fills in a tag's missing script from another tag.
TEST(LocaleNameTest, TurnsLocaleNamesIntoTags) {
  // A codeset after the dot is dropped. A modifier that names a script moves in front of the
  // region, so sr_RS@latin gives sr-latn-rs, while another one stays last, as in ca-es-valencia.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de", "de"},
      {"de_CH", "de-ch"},
      {"de_CH.UTF-8", "de-ch"},
      {"sr_RS@latin", "sr-latn-rs"},
      {"pt_BR.utf8@x", "pt-br-x"},
      {"EN_us", "en-us"},
      {"sr@latin", "sr-latn"},
      {"uz@cyrillic", "uz-cyrl"},
      {"ca@valencia", "ca-valencia"},
      {"ca_ES@valencia", "ca-es-valencia"},
      {"sr@Latn", "sr-latn"},
      {"zh_Hant", "zh-hant"},
      {"de_DE.ISO-8859-1", "de-de"},
      {"ks_IN@devanagari", "ks-deva-in"},
      {"", ""},
      // Names that are no locale name stay as written.
      {"C", "c"},
      {"de__CH", "de--ch"},
      {"de CH", "de ch"},
  };
  for (const auto& [name, tag] : cases)
    EXPECT_EQ(localeNameToTag(name), tag) << name;
}

TEST(LocaleNameTest, TurnsTagsBackIntoGettextNames) {
  // The script does not come back in one way: sr-latn becomes sr@latin, but zh-hant becomes
  // zh_Hant.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de", "de"},
      {"pt-br", "pt_BR"},
      {"pt-BR", "pt_BR"},
      {"sr-latn", "sr@latin"},
      {"sr-latn-rs", "sr_RS@latin"},
      {"uz-cyrl", "uz@cyrillic"},
      {"ca-valencia", "ca@valencia"},
      {"ca-es-valencia", "ca_ES@valencia"},
      {"zh-hant", "zh_Hant"},
      {"zh-hant-tw", "zh_Hant_TW"},
      {"es-419", "es_419"},
      {"", ""},
  };
  for (const auto& [tag, name] : cases)
    EXPECT_EQ(tagToLocaleName(tag), name) << tag;
  // Every name gettext uses comes back from its tag.
  for (const char* name : {"de", "de_CH", "pt_BR", "sr@latin", "sr_RS@latin",
                           "ca@valencia", "uz@cyrillic", "zh_Hant", "en@quot",
                           "ks_IN@devanagari", "pa_PK@arabic"}) {
    // A codeset would not survive this trip: de_CH.UTF-8 comes back as de_CH.
    EXPECT_EQ(tagToLocaleName(localeNameToTag(name)), name);
  }
}

TEST(LocaleNameTest, TakesPlainLocaleNamesFromFileNames) {
  // An empty result means no locale name. The dot in /tmp/x.y/de belongs to a directory and is no
  // extension, and a region of three may be digits (es_419) but not letters (de_CHE).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de.po", "de"},
      {"po/pt_BR.po", "pt_BR"},
      {"sr@latin.po", "sr@latin"},
      {"ast.po", "ast"},
      {"zh_Hant.po", "zh_Hant"},
      {"es_419.po", "es_419"},
      {"dir.d/ca@valencia.pot", "ca@valencia"},
      {"messages.po", ""},
      {"d.po", ""},
      {"de_CHE.po", ""},
      {"de-ch.po", ""},
      {"sr@lat-in.po", ""},
      {"de", ""},
      {"/tmp/x.y/de", ""},
      {"", ""},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(localeNameOfFileName(path), name) << path;
  }
}

TEST(LocaleNameTest, TakesAScriptFromAnotherTagOfTheSameLanguage) {
  struct Case {
    const char* tag;
    const char* other;
    const char* result;
  };
  // Only the script is taken, and it goes between language and region: sr-rs with sr-latn-me gives
  // sr-latn-rs.
  const std::vector<Case> cases = {
      {"sr", "sr-latn", "sr-latn"},
      {"sr-rs", "sr-latn", "sr-latn-rs"},
      {"sr-rs", "sr-latn-me", "sr-latn-rs"},
      {"zh-tw", "zh-hant", "zh-hant-tw"},
      {"uz", "uz-cyrl", "uz-cyrl"},
      // The tag's own script wins; another language gives nothing.
      {"sr-cyrl", "sr-latn", "sr-cyrl"},
      {"de", "sr-latn", "de"},
      // Modifiers that name no script, and no other tag at all.
      {"en", "en-quot", "en"},
      {"ca", "ca-valencia", "ca"},
      {"sr", "", "sr"},
      {"sr", "sr", "sr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withScriptOf(c.tag, c.other), c.result)
        << c.tag << " with " << c.other;
  }
}

}  // namespace
}  // namespace kiv::tool
