// SPDX-License-Identifier: MIT
// kiv_lang.hpp as a host uses it: conversions, the normalisation of the
// user's language preferences, the choice of a language, the manager's
// ownership and the lookups, over language files written for each test.
#include <gtest/gtest.h>

#include <kiv_lang.hpp>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "cxx_fixture.h"
#include "support/temp_dir.h"

namespace {

using cxx_test::FixtureLang;
using cxx_test::writeFixtureLang;

// The fixture tags are ASCII char16_t text on every platform.
std::string plain(const std::u16string& s) {
  // Narrows each unit to one char, which keeps the value only for ASCII. The results go into file
  // names and into messages compared as UTF-8, so a tag with other letters would need kiv::toUtf8
  // instead.
  return std::string(s.begin(), s.end());
}

// ---- Lifetimes the type system states ---------------------------------

template <class Man, class = void>
struct CanTr : std::false_type {};
// Chosen only when the call inside decltype compiles; otherwise the primary template answers
// false. declval gives an lvalue for `LangMan&` and an rvalue for plain `LangMan`, so one trait
// can ask about a named manager and about a temporary one.
template <class Man>
struct CanTr<Man, std::void_t<decltype(std::declval<Man>().tr(
                      std::declval<const kiv::Char*>()))>> : std::true_type {};

template <class Man, class = void>
struct CanList : std::false_type {};
// Same detection as CanTr, for a call without arguments. It is asked with `const LangMan&` below,
// so it also requires languages() to be callable on a const manager.
template <class Man>
struct CanList<Man, std::void_t<decltype(std::declval<Man>().languages())>>
    : std::true_type {};

template <class Man, class = void>
struct CanTrUtf8 : std::false_type {};
// Passing a string_view picks the UTF-8 form of tr, while CanTr passes a `const kiv::Char*` and so
// asks about the form that answers a view.
template <class Man>
struct CanTrUtf8<Man, std::void_t<decltype(std::declval<Man>().tr(
                          std::declval<std::string_view>()))>>
    : std::true_type {};

// One object owns the handle: a copy would leave two objects to destroy the same manager.
static_assert(!std::is_copy_constructible_v<kiv::LangMan>);
static_assert(!std::is_copy_assignable_v<kiv::LangMan>);
// Containers such as std::vector rely on a move that cannot throw when they relocate their
// elements.
static_assert(std::is_nothrow_move_constructible_v<kiv::LangMan>);
static_assert(std::is_nothrow_move_assignable_v<kiv::LangMan>);
// A view answered by a manager cannot come from a temporary one ...
static_assert(CanTr<kiv::LangMan&>::value);
static_assert(!CanTr<kiv::LangMan>::value);
static_assert(CanList<const kiv::LangMan&>::value);
static_assert(!CanList<kiv::LangMan>::value);
// ... while the UTF-8 forms, which own their answer, can.
static_assert(CanTrUtf8<kiv::LangMan>::value);
// An id may be a view of the caller's string, so never a temporary one.
static_assert(std::is_constructible_v<kiv::Id, const kiv::Text&>);
static_assert(std::is_constructible_v<kiv::Id, const kiv::Char*>);
// An lvalue Text is accepted above and an rvalue refused here, so a call like
// `man.tr(kiv::fromUtf8(s))` does not compile; the tests below first store the Text in a variable.
static_assert(!std::is_constructible_v<kiv::Id, kiv::Text&&>);
static_assert(std::is_same_v<decltype(std::declval<const kiv::LangMan&>().tr(
                                 std::declval<const kiv::Char*>())),
                             kiv::TextView>);
// A string literal is an lvalue, so decltype gives a reference to an array: one unit for the
// letter and one for the terminating zero.
static_assert(std::is_same_v<decltype(KIV_TEXT("x")), const kiv::Char (&)[2]>);

// ---- Conversions ----------------------------------------------------------

TEST(Conversion, WellFormedTextRoundTrips) {
  struct Case {
    std::string utf8;
    kiv::Text utf16;
  };
  // The rows cover UTF-8 lengths of one to four bytes and their edges. U+FFFF is the last code
  // point held in one unit; D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600; DBFF DFFF is
  // U+10FFFF, the highest. The literal for Français is split because a hex escape would take the
  // following "a" as another digit. The last row passes its length, since a plain literal would
  // end at the zero.
  const Case cases[] = {
      {"", KIV_TEXT("")},
      {"File", KIV_TEXT("File")},
      {"Fran\xc3\xa7"
       "ais",
       KIV_TEXT("Fran\u00e7ais")},
      {"\xe2\x82\xac 5", KIV_TEXT("\u20ac 5")},
      {"\xef\xbf\xbf", kiv::Text(1, kiv::Char(0xFFFF))},
      {"\xf0\x9f\x98\x80", {kiv::Char(0xD83D), kiv::Char(0xDE00)}},
      {"\xf4\x8f\xbf\xbf", {kiv::Char(0xDBFF), kiv::Char(0xDFFF)}},
      {std::string("a\0b", 3), kiv::Text(KIV_TEXT("a\0b"), 3)},
  };
  for (const Case& c : cases) {
    // Both directions are checked from the same row, so a mistake made alike in encoding and
    // decoding cannot cancel itself out as it could in a pure round trip.
    EXPECT_EQ(kiv::fromUtf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(kiv::toUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Conversion, IllFormedUtf8IsRefusedAtItsOffset) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* offset;
  };
  // The offset is that of the first byte of the bad sequence, not of the byte that shows it to be
  // bad: "\xe2\x82x" gives 0 although the x stands at 2. Overlong forms are refused although their
  // bits decode, as C0 80 would to 0. F4 90 80 80 would be 0x100000 + 0x10000 = 0x110000, just
  // past the last code point.
  const Case cases[] = {
      {"overlong two-byte NUL", "ab\xc0\x80", "offset 2"},
      {"overlong C1", "\xc1\xbf", "offset 0"},
      {"overlong three-byte", "x\xe0\x80\xaf", "offset 1"},
      {"overlong four-byte", "\xf0\x8f\xbf\xbf", "offset 0"},
      {"encoded high surrogate", "\xed\xa0\x80", "offset 0"},
      {"encoded low surrogate", "ok\xed\xbf\xbf", "offset 2"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "offset 0"},
      {"F5 lead byte", "\xf5\x80\x80\x80", "offset 0"},
      {"FF byte", "\xff", "offset 0"},
      {"stray continuation", "a\x80", "offset 1"},
      {"cut short at the end", "\xe2\x82", "offset 0"},
      {"cut short by ASCII", "\xe2\x82x", "offset 0"},
      {"lead byte alone", "abc\xc3", "offset 3"},
  };
  for (const Case& c : cases) {
    try {
      kiv::fromUtf8(c.bytes);
      // Reached only when nothing was thrown. An exception of another type leaves the loop and
      // GoogleTest reports it as a failure of the test.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const kiv::EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.offset), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

TEST(Conversion, UnpairedSurrogatesAreRefused) {
  // The two form a valid pair in this order, so each case below is ill-formed only through their
  // position or a missing partner.
  const kiv::Char hi = kiv::Char(0xD83D);
  const kiv::Char lo = kiv::Char(0xDE00);
  struct Case {
    const char* what;
    kiv::Text units;
  };
  // In "two highs" the last two units are a valid pair, but the first is still unpaired, so the
  // whole text is refused.
  const Case cases[] = {
      {"high at the end", {kiv::Char('a'), hi}},
      {"low alone", {lo, kiv::Char('a')}},
      {"high before a letter", {hi, kiv::Char('a')}},
      {"two highs", {hi, hi, lo}},
      {"pair reversed", {lo, hi}},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(kiv::toUtf8(c.units), kiv::EncodingError) << c.what;
  }
}

// ---- The user's preferences ---------------------------------------------

TEST(Preferences, NormalisedToTheLibrarysTags) {
  // Each tag comes out in lower case with hyphens, without the codeset after the dot. A modifier
  // that names a script becomes its four-letter code between language and region, so sr_RS@latin
  // gives sr-latn-rs; another modifier goes to the end, as in ca-es-valencia. An empty result
  // means the preference names no language, which includes malformed input such as an empty part
  // or a slash.
  const std::pair<const char*, const char*> cases[] = {
      {"de_CH.UTF-8", "de-ch"},
      {"DE-CH", "de-ch"},
      {"de", "de"},
      {"pt_BR", "pt-br"},
      {"en_US.ISO-8859-1", "en-us"},
      {"sr_RS@latin", "sr-latn-rs"},
      {"sr@latin", "sr-latn"},
      {"sr_RS.UTF-8@cyrillic", "sr-cyrl-rs"},
      {"uz_UZ@Cyrillic", "uz-cyrl-uz"},
      {"ks_IN@devanagari", "ks-deva-in"},
      {"sd@Devanagari", "sd-deva"},
      {"pa_PK.UTF-8@arabic", "pa-arab-pk"},
      {"en@quot", "en-quot"},
      {"sr@latn", "sr-latn"},
      {"ca_ES@valencia", "ca-es-valencia"},
      {"de_DE.UTF-8@euro", "de-de-euro"},
      {"zh-Hant-TW", "zh-hant-tw"},
      // What names no language.
      {"", ""},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {".UTF-8", ""},
      {"de__CH", ""},
      {"de_", ""},
      {"-de", ""},
      {"de CH", ""},
      {"de/../x", ""},
      {"de@", ""},
      {"de@a b", ""},
      {"d\xc3\xa9", ""},
  };
  for (const auto& [pref, tag] : cases) {
    EXPECT_EQ(kiv::normaliseLanguageTag(pref), tag) << '"' << pref << '"';
  }
}

TEST(Preferences, EnvironmentOrderIsLanguageListThenLocaleVariables) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::vector<std::string> prefs;
  };
  // LANGUAGE is split at colons and its empty items dropped; then come LC_ALL, LC_MESSAGES and
  // LANG. The values that are set are all kept rather than just the strongest: with es, it and
  // pt_BR in those three the list is es, it, pt_BR. A variable set to an empty string counts as
  // unset. Values are handed on as written; normalising them is a separate step.
  const Case cases[] = {
      {{}, {}},
      {{{"LANG", "de_CH.UTF-8"}}, {"de_CH.UTF-8"}},
      {{{"LANGUAGE", "fr:de"}, {"LANG", "en_US"}}, {"fr", "de", "en_US"}},
      {{{"LANGUAGE", ":fr::de:"}}, {"fr", "de"}},
      {{{"LANGUAGE", ""}, {"LC_MESSAGES", "ja_JP"}}, {"ja_JP"}},
      {{{"LANG", "pt_BR"}, {"LC_MESSAGES", "it"}, {"LC_ALL", "es"}},
       {"es", "it", "pt_BR"}},
      {{{"LC_ALL", ""}, {"LANG", "de"}}, {"de"}},
  };
  for (const Case& c : cases) {
    // Takes the place of getenv, so the test does not touch the process environment. Null stands
    // for an unset variable; other answers point into the case's map, which outlives the call.
    const auto lookup = [&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(kiv::languagePreferencesFromEnvironment(lookup), c.prefs);
  }
}

#if defined(_WIN32)
// The user's preferred UI languages, as Windows (or Wine) gives them, are
// language names that normalise to tags.
TEST(Preferences, WindowsUiLanguagesAreLanguageNames) {
  const std::vector<std::string> prefs = kiv::userLanguagePreferences();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(prefs.empty());
  for (const std::string& pref : prefs) {
    EXPECT_NE(kiv::normaliseLanguageTag(pref), "") << pref;
  }
}
#endif

// ---- The manager over language files ------------------------------------

class HppTest : public ::testing::Test {
 protected:
  // Writes cxx_<tag>.kivLang for each language, in the order given.
  void write(const std::vector<FixtureLang>& langs) {
    for (const FixtureLang& lang : langs) {
      // The file name starts with the same "cxx_" prefix that manager() gives to the constructor,
      // so the two must change together.
      writeFixtureLang(dir_.path() / ("cxx_" + plain(lang.tag) + ".kivLang"),
                       lang);
    }
  }
  kiv::LangMan manager() const {
    // The application id must stay the same as the one writeFixtureLang stores. Tests that need
    // files call write() before this.
    return kiv::LangMan(dir_.path(), "cxx_", "cxxapp");
  }
  std::string tagOf(const kiv::LangMan& man, std::optional<std::int32_t> i) {
    // "(none)" contains parentheses and so cannot equal a tag; a missing selection then shows up
    // as a readable mismatch instead of a dereferenced empty optional.
    if (!i) return "(none)";
    return kiv::toUtf8(man.languages().at(*i).tag);
  }

  // GoogleTest builds a new fixture object for each test, so this directory object is not shared
  // between tests.
  kiv::test::TempDir dir_;
};

// Names, comment and strings stay empty because the choice of a language depends on the tag alone
// in the tests that use this.
FixtureLang lang(const char16_t* tag) {
  return FixtureLang{tag, u"", u"", u"", {}};
}

TEST_F(HppTest, SelectsByTheUsersPreferences) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> installed;
    std::vector<std::string> prefs;
    const char* selected;
  };
  // A preference without a match gives way to the next one, and a regional one may be served by
  // its base: pt_BR normalises to pt-br and selects pt. When none fits, the order is en-us, then
  // another English such as en-gb, then the first language of the catalog, so ko with fr and ja
  // installed selects fr.
  const Case cases[] = {
      {"LANGUAGE=fr:de", {u"de", u"en-us", u"fr"}, {"fr", "de"}, "fr"},
      {"LANGUAGE=xx:de", {u"de", u"en-us", u"fr"}, {"xx", "de"}, "de"},
      {"LANG=de_CH.UTF-8",
       {u"de", u"de-ch", u"en-us"},
       {"de_CH.UTF-8"},
       "de-ch"},
      {"pt_BR with only pt", {u"en-us", u"pt"}, {"pt_BR"}, "pt"},
      {"DE-CH", {u"de", u"de-ch", u"en-us"}, {"DE-CH"}, "de-ch"},
      {"sr@latin",
       {u"en-us", u"sr-cyrl", u"sr-latn"},
       {"sr_RS@latin"},
       "sr-latn"},
      {"nothing matches", {u"de", u"en-us", u"fr"}, {"ko_KR.UTF-8"}, "en-us"},
      {"no preference", {u"de", u"en-us"}, {}, "en-us"},
      {"C locale", {u"de", u"en-us"}, {"C", "POSIX"}, "en-us"},
      {"only en-gb for en-us", {u"de", u"en-gb"}, {"ko"}, "en-gb"},
      {"no en-us either", {u"fr", u"ja"}, {"ko"}, "fr"},
  };
  for (const Case& c : cases) {
    // A directory for each case: dir_ lasts for the whole test, and files of earlier cases would
    // stay in the catalog and change the choice.
    kiv::test::TempDir dir;
    for (const char16_t* tag : c.installed) {
      writeFixtureLang(dir.path() / ("cxx_" + plain(tag) + ".kivLang"),
                       lang(tag));
    }
    kiv::LangMan man(dir.path(), "cxx_", "cxxapp");
    // Checked first, so that a language file that did not load is reported as such and not as a
    // wrong choice.
    ASSERT_EQ(man.languages().size(),
              static_cast<std::int32_t>(c.installed.size()))
        << c.what;
    const auto chosen = man.selectBestLanguage(c.prefs);
    EXPECT_EQ(tagOf(man, chosen), c.selected) << c.what;
    // The call both returns the choice and makes it the current language.
    EXPECT_EQ(man.current(), chosen) << c.what;
  }
}

TEST_F(HppTest, EmptyCatalogSelectsNothing) {
  kiv::LangMan man = manager();
  EXPECT_TRUE(man.languages().empty());
  // With no languages there is no last resort either, so the answer is an empty optional rather
  // than index 0.
  EXPECT_EQ(man.selectBestLanguage({"de"}), std::nullopt);
  EXPECT_EQ(man.current(), std::nullopt);
  EXPECT_EQ(man.tr("File"), "File");
}

TEST_F(HppTest, FindLanguageIsTheLibrarysCaseSensitiveMatch) {
  write({lang(u"de"), lang(u"en-us")});
  const kiv::LangMan man = manager();
  EXPECT_EQ(tagOf(man, man.findLanguage("en-us")), "en-us");
  // There is no de-at file, so the match falls back to the base language.
  EXPECT_EQ(tagOf(man, man.findLanguage("de-at")), "de");
  // findLanguage takes the tag as it stands; lower-casing and underscores are handled by
  // normaliseLanguageTag, which only the preference functions apply.
  EXPECT_EQ(man.findLanguage("EN-US"), std::nullopt);
  EXPECT_EQ(man.findLanguage("fr"), std::nullopt);
  // Four bytes with a zero in the middle. Cut at the zero this would read "de" and be found, so it
  // must count as no match.
  EXPECT_EQ(man.findLanguage(std::string("de\0x", 4)), std::nullopt);
}

TEST_F(HppTest, CatalogIsARangeOfEntries) {
  // Only native names and a comment are written. The English names expected below do not come from
  // the file's fields, so the library has to supply them.
  write({FixtureLang{u"de-ch", u"Deutsch", u"Schweiz", u"Swiss", {}},
         FixtureLang{u"ja", u"\u65e5\u672c\u8a9e", u"", u"Japanese", {}}});
  const kiv::LangMan man = manager();
  std::vector<std::string> seen;
  for (const kiv::Language& l : man.languages()) {
    seen.push_back(std::to_string(l.index) + " " + kiv::toUtf8(l.tag) + " " +
                   kiv::toUtf8(l.englishName) + "/" +
                   kiv::toUtf8(l.englishSubName) + " " +
                   kiv::toUtf8(l.nativeName) + "/" +
                   kiv::toUtf8(l.nativeSubName) + " " + kiv::toUtf8(l.comment));
  }
  // The index follows the catalog order. For ja both sub-names are empty, which leaves a slash
  // directly before the space; the last "Japanese" is the file's comment, not its English name.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0 de-ch German/Switzerland Deutsch/Schweiz Swiss",
                      "1 ja Japanese/ \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/ "
                      "Japanese"}));
  EXPECT_THROW(man.languages().at(2), std::out_of_range);
  // The index is signed, so a negative one must be caught too and not only one past the end.
  EXPECT_THROW(man.languages().at(-1), std::out_of_range);
}

TEST_F(HppTest, LookupsInBothForms) {
  // A message with a context is stored under context, U+0004 and id joined together, as gettext
  // does it. The two entries for Close therefore have different keys and do not collide.
  write({FixtureLang{u"de",
                     u"Deutsch",
                     u"",
                     u"",
                     {
                         {u"File", u"Datei"},
                         {u"menu\u0004Close", u"Schliessen"},
                         {u"button\u0004Close", u"Schliessen!"},
                         {u"Smile", u"L\u00e4cheln \U0001F600"},
                     }}});
  kiv::LangMan man = manager();
  // select takes the optional from findLanguage directly. An empty one would deselect and also
  // return true, so it is the lookups below that prove de was found.
  ASSERT_TRUE(man.select(man.findLanguage("de")));

  struct Case {
    const char* id;
    const char* expected;
  };
  // This array hides the helper plain() for the rest of the test.
  const Case plain[] = {
      {"File", "Datei"},
      {"Smile",
       "L\xc3\xa4"
       "cheln \xf0\x9f\x98\x80"},
      {"Missing", "Missing"},  // the id itself, as gettext answers
      {"Close", "Close"},      // without its context it is another id
      {"", ""},
  };
  for (const Case& c : plain) {
    EXPECT_EQ(man.tr(c.id), c.expected) << c.id;
    // Kept in a variable because the UTF-16 tr refuses a temporary Text: for a missing id the
    // returned view may point into it, so it must live until toUtf8 has read the view.
    const kiv::Text id = kiv::fromUtf8(c.id);
    EXPECT_EQ(kiv::toUtf8(man.tr(id)), c.expected) << c.id;
  }
  // With two arguments the second replaces the id as the answer for a missing string; a string
  // that is found ignores it, as the next check shows.
  EXPECT_EQ(man.tr("Missing", "Vermisst"), "Vermisst");
  EXPECT_EQ(man.tr("File", "unused"), "Datei");
  EXPECT_EQ(man.tr(KIV_TEXT("Missing"), KIV_TEXT("fallback")),
            KIV_TEXT("fallback"));

  EXPECT_EQ(man.ptr("menu", "Close"), "Schliessen");
  EXPECT_EQ(man.ptr("button", "Close"), "Schliessen!");
  // An unknown context answers the bare id, without the context or the U+0004 used to build the
  // key.
  EXPECT_EQ(man.ptr("toolbar", "Close"), "Close");
  EXPECT_EQ(man.ptr(KIV_TEXT("menu"), KIV_TEXT("Close")),
            KIV_TEXT("Schliessen"));
  EXPECT_EQ(man.ptr(KIV_TEXT("dock"), KIV_TEXT("Close")), KIV_TEXT("Close"));

  // A fallback view is the caller's own string.
  const kiv::Char* fallback = KIV_TEXT("mine");
  // EXPECT_EQ on two pointers compares addresses, so a copy with equal text would fail here.
  EXPECT_EQ(man.tr(KIV_TEXT("Missing"), fallback).data(), fallback);

  // No language selected: every lookup answers its fallback.
  ASSERT_TRUE(man.select(std::nullopt));
  // The same id gave "Datei" while de was selected, so no string of the former language is kept.
  EXPECT_EQ(man.tr("File"), "File");
  EXPECT_EQ(man.ptr("menu", "Close"), "Close");
}

TEST_F(HppTest, BadTextIsRefusedClearly) {
  write({FixtureLang{u"de",
                     u"",
                     u"",
                     u"",
                     {
                         {u"Broken", std::u16string(u"x") + char16_t(0xD800)},
                     }}});
  kiv::LangMan man = manager();
  ASSERT_TRUE(man.select(0));
  // The UTF-16 view passes the file's units on as they are ...
  EXPECT_EQ(man.tr(KIV_TEXT("Broken")).size(), 2u);
  // ... the UTF-8 form answers U+FFFD in its place: file content never
  // makes a lookup throw.
  EXPECT_EQ(man.tr("Broken"), "x\xEF\xBF\xBD");
  // The fallback is for a missing string only; one that is found but ill-formed is still answered,
  // with the replacement character.
  EXPECT_EQ(man.tr("Broken", "fallback"), "x\xEF\xBF\xBD");
  // Ids the C functions would cut short or could not take.
  EXPECT_THROW(man.tr(std::string("File\0x", 6)), std::invalid_argument);
  // Caller text is held to a stricter rule than file text: an ill-formed id throws, where an
  // ill-formed translation is repaired.
  EXPECT_THROW(man.ptr("menu", "\xff"), kiv::EncodingError);
  EXPECT_THROW(man.tr("\xc0\xaf"), kiv::EncodingError);
  const kiv::Text withNul(KIV_TEXT("a\0b"), 3);
  EXPECT_THROW(man.tr(withNul), std::invalid_argument);
  // The cast selects the UTF-16 form, since a bare null pointer does not say which string type is
  // meant. Null is reported as an exception rather than read.
  EXPECT_THROW(man.tr(static_cast<const kiv::Char*>(nullptr)),
               std::invalid_argument);
  // The constructor checks its prefix in the same way as an id, and the application id below as
  // well. The explicit lengths 6 and 7 keep the zero and what follows it inside the strings.
  EXPECT_THROW(kiv::LangMan(dir_.path(), "\xe2\x82"), kiv::EncodingError);
  EXPECT_THROW(kiv::LangMan(dir_.path(), std::string("cxx_\0x", 6)),
               std::invalid_argument);
  EXPECT_THROW(kiv::LangMan(dir_.path(), "cxx_", std::string("cxx\0app", 7)),
               std::invalid_argument);
}

TEST_F(HppTest, MoveTransfersTheManager) {
  write({FixtureLang{u"de", u"", u"", u"", {{u"File", u"Datei"}}}});
  kiv::LangMan first = manager();
  ASSERT_TRUE(first.select(0));
  const kivLangManHandle handle = first.handle();
  // The view and the catalog entry are taken before the move on purpose: they refer to text the
  // manager holds, and the checks below read them after the ownership has changed.
  const kiv::TextView datei = first.tr(KIV_TEXT("File"));
  const kiv::Language entry = first.languages()[0];

  kiv::LangMan second(std::move(first));
  // The handle is passed on and not recreated, which is what keeps the earlier views valid.
  EXPECT_EQ(second.handle(), handle);
  EXPECT_EQ(second.tr("File"), "Datei");
  // Views taken before the move read the same text (AddressSanitizer
  // would report one that points into freed memory).
  EXPECT_EQ(kiv::toUtf8(datei), "Datei");
  EXPECT_EQ(kiv::toUtf8(entry.tag), "de");
  // The moved-from manager is empty and answers fallbacks.
  EXPECT_EQ(first.handle(), nullptr);  // NOLINT: use after move is the point
  EXPECT_TRUE(first.languages().empty());
  EXPECT_EQ(first.tr("File"), "File");
  EXPECT_EQ(first.current(), std::nullopt);
  // Index 0 was valid before the move; without a manager the call reports false instead of using a
  // null handle.
  EXPECT_FALSE(first.select(0));

  // Assignment frees the manager it replaces (LeakSanitizer checks) and
  // takes the other's.
  kiv::LangMan third = manager();
  // third already owns a manager of its own here, so the assignment has something to free before
  // or after it takes the new handle.
  third = std::move(second);
  EXPECT_EQ(third.handle(), handle);
  EXPECT_EQ(third.tr("File"), "Datei");
  kiv::LangMan& same = third;  // self-assignment through another name
  // An assignment that freed its own manager first and then took the handle would lose or destroy
  // it here; the next lines expect the same handle to remain.
  third = std::move(same);
  EXPECT_EQ(third.handle(), handle);
}

// A directory that does not exist or is no directory: an error that names
// it, where the C function gives an empty catalog.
TEST_F(HppTest, AnUnlistableDirectoryThrowsNamingIt) {
  // The file serves as the "directory" in two of the cases: once itself, and once as the parent of
  // a path that cannot exist.
  write({lang(u"de")});
  const struct {
    const char* what;
    std::filesystem::path directory;
  } cases[] = {
      {"absent", dir_.path() / "absent"},
      {"a file", dir_.path() / "cxx_de.kivLang"},
      {"under a file", dir_.path() / "cxx_de.kivLang" / "lang"},
  };
  for (const auto& c : cases) {
    try {
      kiv::LangMan man(c.directory, "cxx_");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const kiv::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.directory.u8string()),
                std::string::npos)
          << c.what << ": " << e.what();
    }
    // In C++17 u8string() returns a std::string. From C++20 on it returns std::u8string, and
    // neither this line nor the search in the message above would compile.
    const std::string bytes = c.directory.u8string();
    // A raw handle has no owner object, so it must be destroyed by hand. The C function succeeds
    // here and shows the problem only as a count of 0, which is why the C++ constructor has to
    // check the directory itself.
    kivLangManHandle handle = kivLangMan_createUtf8(bytes.c_str(), "", nullptr);
    ASSERT_NE(handle, nullptr) << c.what;
    EXPECT_EQ(kivLangMan_getLangCount(handle), 0) << c.what;
    kivLangMan_destroy(handle);
  }
}

#if !defined(_WIN32)
// A directory whose name is not UTF-8 opens as through the C functions.
TEST_F(HppTest, ADirectoryNamedInOtherBytesOpens) {
  // A single E9 byte at the end of a name is an unfinished UTF-8 sequence, so this path cannot be
  // converted to UTF-8 and back; the constructor has to pass on the bytes unchanged.
  const std::filesystem::path named = dir_.path() / "caf\xE9";
  std::filesystem::create_directory(named);
  // The writer takes UTF-16 paths: written under a plain name, then moved.
  writeFixtureLang(dir_.path() / "cxx_de.kivLang",
                   FixtureLang{u"de", u"", u"", u"", {{u"File", u"Datei"}}});
  std::filesystem::rename(dir_.path() / "cxx_de.kivLang",
                          named / "cxx_de.kivLang");
  kiv::LangMan man(named, "cxx_", "cxxapp");
  ASSERT_EQ(man.languages().size(), 1);
  ASSERT_TRUE(man.select(0));
  EXPECT_EQ(man.tr("File"), "Datei");
  try {
    kiv::LangMan absent(named / "nowhere\xFF");
    ADD_FAILURE() << "no error";
  } catch (const kiv::Error& e) {
    // The double backslashes make the test look for the characters \xe9 and \xff in the message:
    // bytes that are not UTF-8 are written as lower-case hex escapes, the rest of the path as it
    // is.
    EXPECT_NE(std::string(e.what()).find("caf\\xe9/nowhere\\xff"),
              std::string::npos)
        << e.what();
  }
}
#endif

}  // namespace

// Declared outside the unnamed namespace, which is closed and reopened around it, and with C
// linkage to match its C definition. The linker compares only the name, so a change of parameters
// there must be repeated here.
extern "C" const char* kivXgettextCCalls(kivLangManHandle man, std::uint64_t n);

namespace {

// The C source of the xgettext check makes real calls.
TEST_F(HppTest, TheCCallsOfTheXgettextCheckAnswer) {
  write({FixtureLang{u"de", u"", u"", u"", {{u"Open", u"\u00d6ffnen"}}}});
  kiv::LangMan man = manager();
  ASSERT_TRUE(man.select(0));
  // The file holds no folder message, so the answer is the source's own form: the plural for 2 and
  // the singular for 1.
  EXPECT_STREQ(kivXgettextCCalls(man.handle(), 2), "%d folders");
  EXPECT_STREQ(kivXgettextCCalls(man.handle(), 1), "%d folder");
}

// The user's preferences make the current language and its fallbacks, as
// gettext reads LANGUAGE.
TEST_F(HppTest, PreferencesMakeTheFallbackChain) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> installed;
    std::vector<std::string> prefs;
    const char* chain;
  };
  // A regional preference brings its base along before the next preference, so de_CH and fr give
  // "de-ch de fr". A language enters once even when named twice, and en-us closes the chain if
  // installed and not already in it. When nothing matches, the chain is a single language chosen
  // as in SelectsByTheUsersPreferences.
  const Case cases[] = {
      {"LANGUAGE=fr:de", {u"de", u"en-us", u"fr"}, {"fr", "de"}, "fr de en-us"},
      {"regional then base",
       {u"de", u"de-ch", u"en-us", u"fr"},
       {"de_CH.UTF-8", "fr"},
       "de-ch de fr en-us"},
      {"base named too", {u"de", u"de-ch"}, {"de_CH", "de"}, "de-ch de"},
      {"no base entry", {u"de-ch", u"fr"}, {"de_CH", "fr"}, "de-ch fr"},
      {"unknown ones passed over",
       {u"de", u"en-us"},
       {"xx", "C", "de"},
       "de en-us"},
      {"nothing matches", {u"de", u"en-us"}, {"ko"}, "en-us"},
      {"nothing matches, no en-us", {u"fr", u"ja"}, {"ko"}, "fr"},
      {"en-us served", {u"de", u"en-us"}, {"en_US", "de"}, "en-us de"},
  };
  for (const Case& c : cases) {
    kiv::test::TempDir dir;
    for (const char16_t* tag : c.installed) {
      writeFixtureLang(dir.path() / ("cxx_" + plain(tag) + ".kivLang"),
                       lang(tag));
    }
    kiv::LangMan man(dir.path(), "cxx_", "cxxapp");
    std::string got;
    for (const std::int32_t i : man.languageChain(c.prefs)) {
      // Joins the tags with single spaces, so one string comparison checks both the members and
      // their order.
      got += (got.empty() ? "" : " ") + tagOf(man, i);
    }
    EXPECT_EQ(got, c.chain) << c.what;
  }
}

TEST_F(HppTest, AStringTheCurrentLanguageLacksComesFromTheNext) {
  // The count 19 covers both plural forms: 8 units for "%d Datei", the zero, and 10 for "%d
  // Dateien". Without it the string would end at the zero and hold one form. The fr file has only
  // File, so the other ids have to come from de.
  write(
      {FixtureLang{u"de",
                   u"",
                   u"",
                   u"",
                   {{u"File", u"Datei"},
                    {u"Goodbye", u"Auf Wiedersehen"},
                    {u"%d file", std::u16string(u"%d Datei\0%d Dateien", 19)}}},
       FixtureLang{u"fr", u"", u"", u"", {{u"File", u"Fichier"}}}});
  kiv::LangMan man = manager();
  // Selects fr as the current language and sets de as its fallback in one step, where
  // selectBestLanguage is checked above only for the current one.
  const auto selected = man.selectPreferences({"fr", "de"});
  ASSERT_TRUE(selected);
  EXPECT_EQ(tagOf(man, selected), "fr");
  EXPECT_EQ(man.current(), selected);
  EXPECT_EQ(man.tr("File"), "Fichier");
  EXPECT_EQ(man.tr("Goodbye"), "Auf Wiedersehen");
  EXPECT_EQ(kiv::toUtf8(man.tr(KIV_TEXT("Goodbye"))), "Auf Wiedersehen");
  // The fallback serves plural messages too: fr lacks the id, and de without a stored rule uses n
  // != 1, so 3 takes the second form.
  EXPECT_EQ(man.plural("%d file", "%d files", 3), "%d Dateien");
  EXPECT_EQ(man.tr("Missing"), "Missing");
  // The default selection is the same for the user's preferences.
  EXPECT_TRUE(man.setFallbacks({}));
  // With the fallbacks cleared, fr alone is searched and the id comes back, although fr is still
  // selected.
  EXPECT_EQ(man.tr("Goodbye"), "Goodbye");
  // The catalog has the indexes 0 and 1, so 7 is refused.
  EXPECT_FALSE(man.setFallbacks({7}));
}

TEST_F(HppTest, PluralUsesTheLibrarysPluralLookup) {
#if defined(KIV_TEST_HAVE_PLURAL)
  // A plural message keeps its forms one after the other, a zero unit
  // between each two; without a plural rule in the file the rule is n != 1.
  write({FixtureLang{
      u"de",
      u"",
      u"",
      u"",
      {
          {u"%d notes", std::u16string(u"eine Notiz\0%d Notizen", 21)},
          {u"Single", u"nur eine"},
      }}});
  // The length 21 given above for the two forms is 10 units for "eine Notiz", the zero, and 10 for
  // "%d Notizen"; a wrong count would cut the second form or read past the literal.
  kiv::LangMan man = manager();
  ASSERT_TRUE(man.select(0));
  struct Case {
    const char* id;
    std::uint64_t n;
    const char* expected;
  };
  // The third count is the largest 64-bit value and must reach the rule unchanged. "Single" has
  // one form: n = 1 finds it, while n = 5 asks for a second form that is not there and gets the
  // plural fallback.
  const Case cases[] = {
      {"%d notes", 1, "eine Notiz"},
      {"%d notes", 0, "%d Notizen"},
      {"%d notes", 2, "%d Notizen"},
      {"%d notes", 18446744073709551615u, "%d Notizen"},
      // Unknown id, or fewer forms than the count asks for: the fallbacks.
      {"%d files", 1, "one"},
      {"%d files", 3, "many"},
      {"Single", 1, "nur eine"},
      {"Single", 5, "many"},
  };
  // The singular is the id, as for ngettext; the old form with an id of its
  // own answers alike.
  for (const Case& c : cases) {
    // Null marks a row that expects a fallback. The words "one" and "many" fit only the older
    // call; in the newer one the singular fallback is the id. So {"%d files", 1, "one"} expects
    // "%d files" there, and {"Single", 5, "many"} expects "many".
    const char* expected =
        std::string(c.expected) == "one" || std::string(c.expected) == "many"
            ? nullptr
            : c.expected;
    EXPECT_EQ(man.plural(c.id, "many", c.n),
              expected ? std::string(expected)
                       : (c.n == 1 ? std::string(c.id) : "many"))
        << c.id << " n=" << c.n;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The older overload is marked deprecated, so its warning is switched off for this call alone
    // and restored by the pop.
    EXPECT_EQ(man.plural(c.id, c.n, "one", "many"), c.expected)
        << c.id << " n=" << c.n;
#pragma GCC diagnostic pop
  }
  EXPECT_EQ(man.plural(KIV_TEXT("%d notes"), KIV_TEXT("many"), 7),
            KIV_TEXT("%d Notizen"));
  ASSERT_TRUE(man.select(std::nullopt));
  // Without a language the count itself decides between the two source texts: 1 gives the first,
  // another number the second.
  EXPECT_EQ(man.plural("%d notes", "%d more notes", 1), "%d notes");
  EXPECT_EQ(man.plural("%d notes", "%d more notes", 2), "%d more notes");
#else
  // Reported as skipped rather than passed, so a build without the plural lookup stays visible in
  // the results.
  GTEST_SKIP() << "this kiv_lang.h declares no kivLangMan_getPluralString";
#endif
}

// ---- Messages ------------------------------------------------------------

TEST(Format, TypedArgumentsInBothSyntaxesAndEncodings) {
  const std::string where = "/tmp";
  const std::u16string who = u"Zo\u00EB";
  // The numbers before the dollar signs pick the arguments, so they may be used out of order; a
  // doubled percent sign prints one and takes no argument.
  EXPECT_EQ(kiv::format("%2$s: %1$d files, %3$.2f%%", 3, where, 99.5),
            "/tmp: 3 files, 99.50%");
  // 1 << 63 is one more than the largest signed 64-bit value and would print as negative if
  // treated as signed. U+00E9 given as a char32_t comes out as its two UTF-8 bytes.
  EXPECT_EQ(kiv::format("%llu|%hhd|%c|%lc|%s", std::uint64_t{1} << 63, -1, 'x',
                        U'\u00E9', "lit"),
            "9223372036854775808|-1|x|\xC3\xA9|lit");
  // The view ends after two characters with no zero there, so the formatter has to respect its
  // length.
  EXPECT_EQ(kiv::format("%s", std::string_view("abc", 2)), "ab");
  EXPECT_EQ(kiv::format("%s sent", KIV_TEXT("Zo\u00EB")), "Zo\xC3\xAB sent");
  // The {0} refers to the first argument without a name, here 7; named arguments are found by
  // name. The UTF-16 value is converted to the encoding of the pattern.
  EXPECT_EQ(kiv::formatNamed("{who} sent {0} ({n})", 7, kiv::arg("who", who),
                             kiv::arg("n", 2.5)),
            "Zo\xC3\xAB sent 7 (2.5)");
  EXPECT_EQ(kiv::formatNamed(KIV_TEXT("{0, select, f {sie} other {es}}"), "f"),
            KIV_TEXT("sie"));
  EXPECT_EQ(kiv::format(KIV_TEXT("%1$s=%2$x"), "k", 255u), KIV_TEXT("k=ff"));
  // Longer than the first buffer the header tries.
  EXPECT_EQ(kiv::format("%300d|", 1), std::string(299, ' ') + "1|");
  // Left-justified to 300 units: the letter, 299 spaces and then the bar, 301 in all.
  EXPECT_EQ(kiv::format(KIV_TEXT("%-300s|"), "a"),
            KIV_TEXT("a") + kiv::Text(299, KIV_TEXT(' ')) + KIV_TEXT("|"));
}

TEST(Format, ErrorsThrowFormatErrorWithTheOffset) {
  struct Case {
    const char* pattern;
    int code;
    std::int64_t offset;
  };
  // Each pattern is given the single argument 1, and the offset is that of the percent sign where
  // the problem lies. "%d and %d" uses up the argument at 0 and lacks one at 7; "%1$d %d" mixes
  // numbered and plain arguments, seen at 5; "50%" ends right after the sign at 2.
  const Case cases[] = {
      {"ok %s", KIV_FORMAT_ERROR_WRONG_TYPE, 3},
      {"%d and %d", KIV_FORMAT_ERROR_MISSING_ARG, 7},
      {"%1$d %d", KIV_FORMAT_ERROR_MIXED, 5},
      {"50%", KIV_FORMAT_ERROR_SYNTAX, 2},
  };
  for (const Case& c : cases) {
    try {
      kiv::format(c.pattern, 1);
      ADD_FAILURE() << c.pattern << " formatted";
    } catch (const kiv::FormatError& e) {
      EXPECT_EQ(e.code(), c.code) << c.pattern;
      EXPECT_EQ(e.offset(), c.offset) << c.pattern;
      EXPECT_NE(std::string(e.what()).find(std::to_string(c.offset)),
                std::string::npos);
    }
  }
  // The select has no "other" branch and is refused even though the value a matches the one branch
  // it has.
  EXPECT_THROW(kiv::formatNamed("{x, select, a {b}}", kiv::arg("x", "a")),
               kiv::Error);
}

TEST_F(HppTest, LookupsThatFormat) {
  write({FixtureLang{
      u"de",
      u"",
      u"",
      u"",
      {
          {u"%d files in %s", u"%2$s enth\u00E4lt %1$d Dateien"},
          {u"{name} arrived", u"{name} ist angekommen"},
          {u"%d file", std::u16string(u"eine Datei\0%d Dateien", 21)},
          {u"%d broken", u"%s kaputt"},
      }}});
  kiv::LangMan man = manager();
  ASSERT_TRUE(man.select(0));
  // The translation names the path first and the number second, so its numbered arguments must be
  // matched to the order of the call and not to that of the text.
  EXPECT_EQ(man.format("%d files in %s", 4, "/tmp"),
            "/tmp enth\xC3\xA4lt 4 Dateien");
  EXPECT_EQ(man.format(KIV_TEXT("%d files in %s"), 4, "/tmp"),
            KIV_TEXT("/tmp enth\u00E4lt 4 Dateien"));
  EXPECT_EQ(man.formatNamed("{name} arrived", kiv::arg("name", "Ada")),
            "Ada ist angekommen");
  // kiv::count gives the number that picks the form and is also the argument for %d. The German
  // singular has no %d, so an argument left unused is accepted.
  EXPECT_EQ(man.formatPlural("%d file", "%d files", kiv::count(1)),
            "eine Datei");
  EXPECT_EQ(man.formatPlural("%d file", "%d files", kiv::count(5)),
            "5 Dateien");
  // No such id in the file: the source's plural is chosen by the count and then formatted.
  EXPECT_EQ(man.formatPlural("%d dog", "%d dogs", kiv::count(5)), "5 dogs");
  // A translation that does not fit its arguments: the source's message.
  EXPECT_EQ(man.format("%d broken", 3), "3 broken");
  EXPECT_EQ(man.format("unknown %d", 3), "unknown 3");
  // Here the source's own pattern does not fit the argument. There is nothing left to fall back
  // on, so the error reaches the caller.
  EXPECT_THROW(man.format("unknown %s", 3), kiv::FormatError);
  kiv::LangMan other = std::move(man);
  // A moved-from manager still formats, using the source message with its arguments in their
  // original order.
  EXPECT_EQ(man.format("%d files in %s", 4, "x"), "4 files in x");
}

}  // namespace
