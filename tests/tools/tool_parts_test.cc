// SPDX-License-Identifier: MIT
// The kivlang parts whose rules are easiest to see alone: placeholders,
// locale names as tags, display widths, merging with a base.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/locale_name.h"
#include "base/utf_text.h"
#include "check/file_checker.h"
#include "check/placeholders.h"
#include "commands/build_summary.h"
#include "commands/lang_merge.h"
#include "formats/charset.h"
#include "formats/native_names.h"
#include "formats/po_reader.h"
#include "output/text_table.h"

namespace kiv::tool {
namespace {

// Checks small rules of the tool's text and data helpers, mostly with tables of literal inputs and
// expected results that a loop runs through, so a new case is usually one more row. The loops
// attach the input to the failure message, since the compared values alone may not tell which row
// failed. The merge tests work in three steps instead: record and source build file contents,
// mergeSources combines them, and describe flattens the first table into "id=text" strings, so
// that one comparison covers ids, texts and order. The tests share no fixture, only those three
// helpers.
TEST(PlaceholdersTest, FindsPrintfConversionsAndNames) {
  struct Case {
    std::u16string text;
    std::vector<std::string> expected;
  };
  // Conversions without a number are numbered by position, and %% uses up none. Flags, width and
  // precision are dropped while the length modifier stays: %-5.2f gives %1$f and %ld after it
  // gives %2$ld. The result is sorted, not in text order, so "%2$s before %1$d" lists %1$d first
  // and {0} comes before {name}. Repeats are kept: {a}{a} gives two entries.
  const std::vector<Case> cases = {
      {u"no placeholders", {}},
      {u"100 %% sure", {}},
      {u"%s has %d", {"%1$s", "%2$d"}},
      {u"%d has %s", {"%1$d", "%2$s"}},
      {u"%2$s before %1$d", {"%1$d", "%2$s"}},
      {u"%-5.2f %ld %lld %zu %c%%",
       {"%1$f", "%2$ld", "%3$lld", "%4$zu", "%5$c"}},
      {u"%'d %+d %#x % d", {"%1$d", "%2$d", "%3$x", "%4$d"}},
      {u"%y is no conversion", {}},
      {u"trailing %", {}},
      {u"{name} and {0} and {count_2}", {"{0}", "{count_2}", "{name}"}},
      {u"{{literal}} { spaced } {} {unclosed", {}},
      {u"{a}{a}", {"{a}", "{a}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wideToUtf8(c.text));
    EXPECT_EQ(placeholdersOf(c.text), c.expected);
  }
}

TEST(LocaleNameTest, TurnsLocaleNamesIntoTags) {
  // The codeset after the dot is dropped, the rest is lowercased and underscores become hyphens. A
  // modifier that names a script moves in front of the country, so sr_RS@latin becomes sr-latn-rs,
  // while another modifier goes to the end, as in ca-es-valencia.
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
  // Going back, a script becomes a modifier for sr and uz, but zh-hant keeps its script as a
  // subtag in title case. Countries come out in upper case whatever the tag's case was.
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
    // The round trip holds for names in gettext's own spelling only. sr@Latn gives the tag
    // sr-latn, which comes back as sr@latin, and a codeset such as .UTF-8 is lost on the way.
    EXPECT_EQ(tagToLocaleName(localeNameToTag(name)), name);
  }
}

TEST(LocaleNameTest, TakesPlainLocaleNamesFromFileNames) {
  // The directory is cut off first, so the dot in /tmp/x.y/de is not taken for an extension, and a
  // name without an extension gives nothing. What remains must look like a locale name: ast passes
  // with three letters, but d, messages and the three-letter country in de_CHE do not. An empty
  // result means that the file name tells no locale.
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
  // Only the script is borrowed, and it goes between language and country: sr-rs with sr-latn-me
  // gives sr-latn-rs, without the other tag's me.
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

TEST(NativeNamesTest, NamesLanguagesAndCountriesInTheirOwnLanguage) {
  struct Case {
    const char* tag;
    const char* language;
    const char* country;
  };
  // The literal for the French name is split after \xA7 because a hex escape takes in every hex
  // digit that follows, and the a of "ais" is one.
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
  // Neighbours must be strictly ascending, so a duplicate key fails here as well as a misplaced
  // row. The std::string copies make the comparison one of text, not of pointers.
  for (std::size_t i = 1; i < kNativeLocaleCount; ++i) {
    EXPECT_LT(std::string(kNativeLocaleRows[i - 1].locale),
              std::string(kNativeLocaleRows[i].locale));
  }
  for (std::size_t i = 1; i < kNativeLanguageCount; ++i) {
    EXPECT_LT(std::string(kNativeLanguageRows[i - 1].key),
              std::string(kNativeLanguageRows[i].key));
  }
}

TEST(PlaceholdersTest, TellsPrintfFormatsFromProse) {
  struct Case {
    std::u16string text;
    bool isFormat;
  };
  // At least one real conversion is needed, so 100%% alone is no format, and one invalid
  // conversion spoils the whole text, as in "%d and %y". "99% of the time" is the trap: "% o"
  // could be read as a space flag with an octal conversion, yet it must count as prose.
  const std::vector<Case> cases = {
      {u"%d of %s", true},
      {u"%Id items", true},
      {u"%1$s %2$d", true},
      {u"%5.2f%%", true},
      {u"%-5s|", true},
      {u"%m", true},
      {u"no percent", false},
      {u"100%", false},
      {u"100%%", false},
      {u"%I:%M:%S %p", false},
      {u"%a %b %e %H:%M", false},
      {u"99% of the time", false},
      {u"Invalid %-encoding", false},
      {u"%d and %y", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPrintfFormat(c.text), c.isFormat) << wideToUtf8(c.text);
  }
  // glibc's I flag is a flag; %m takes no argument.
  EXPECT_EQ(placeholdersOf(u"%Id of %s: %m"),
            (std::vector<std::string>{"%1$d", "%2$s"}));
  // Types are compared by the argument a conversion reads, not by its letter: i equals d, X equals
  // u and g equals f. Signed and unsigned stay different.
  EXPECT_EQ(argumentTypeOf("%1$i"), argumentTypeOf("%1$d"));
  EXPECT_EQ(argumentTypeOf("%2$X"), argumentTypeOf("%2$u"));
  EXPECT_EQ(argumentTypeOf("%1$g"), argumentTypeOf("%1$f"));
  EXPECT_NE(argumentTypeOf("%1$s"), argumentTypeOf("%1$d"));
  EXPECT_NE(argumentTypeOf("%1$d"), argumentTypeOf("%1$u"));
}

TEST(CharsetTest, ConvertsThroughIconv) {
  EXPECT_EQ(charsetOfContentType("text/plain; charset=ISO-8859-1"),
            "ISO-8859-1");
  EXPECT_EQ(charsetOfContentType("text/plain; CHARSET=koi8-r; x"), "koi8-r");
  EXPECT_EQ(charsetOfContentType("text/plain"), "");
  // ASCII text is already valid UTF-8. CHARSET is the placeholder that gettext templates carry in
  // their header, and it counts as compatible, as does a missing name.
  for (const char* c : {"UTF-8", "utf8", "ASCII", "us-ascii", "CHARSET", ""}) {
    EXPECT_TRUE(isUtf8Compatible(c)) << c;
  }
  EXPECT_FALSE(isUtf8Compatible("ISO-8859-1"));

  CharsetConverter latin1("ISO-8859-1");
  EXPECT_EQ(latin1.toUtf8("Gr\xf6\xdf"
                          "e"),
            "Größe");
  EXPECT_EQ(latin1.toUtf8(""), "");
  // Each \xe9 byte becomes two bytes of UTF-8, so 10000 in give 20000 out, and a piece lost or
  // written twice would change the size.
  EXPECT_EQ(latin1.toUtf8(std::string(10000, '\xe9')).size(),
            20000u);  // several pieces
  CharsetConverter koi8("KOI8-R");
  EXPECT_EQ(koi8.toUtf8("\xf0\xd2\xc9\xd7\xc5\xd4"), "Привет");
#if !defined(_WIN32)
  // Multi-byte and stateful charsets: glibc's iconv (Windows' code pages
  // for them are not everywhere, Wine's included).
  CharsetConverter eucJp("EUC-JP");
  EXPECT_EQ(eucJp.toUtf8("\xc6\xfc\xcb\xdc"), "日本");
  EXPECT_THROW(eucJp.toUtf8("\xc6"), std::invalid_argument);  // cut short
#endif
  CharsetConverter utf8("UTF-8");
  // Naming UTF-8 as the source still checks the bytes: \xff can occur in no UTF-8 text and must
  // raise.
  EXPECT_THROW(utf8.toUtf8("\xff"), std::invalid_argument);
  EXPECT_THROW(CharsetConverter("NO-SUCH-SET"), std::invalid_argument);
  // Names iconv would take for the locale's own charset are no names.
  for (const char* bad : {"", "\x01\x02", "UTF 8", "ISO-8859-1;x"}) {
    // The braces matter: CharsetConverter(bad) as a statement would declare a new variable called
    // bad instead of converting the name.
    EXPECT_THROW(CharsetConverter{bad}, std::invalid_argument) << bad;
  }
#if !defined(_WIN32)
  // Stateful: each string starts in the initial shift state.
  CharsetConverter iso2022("ISO-2022-JP");
  EXPECT_EQ(iso2022.toUtf8("\x1b$BF|\x1b(B"), "日");
  EXPECT_EQ(iso2022.toUtf8("a"), "a");
#endif
}

TEST(BuildSummaryTest, CountsAsMsgfmtDoes) {
  LangFileContent content;
  StringTablePart part;
  auto add = [&](const char* id, const char* local) {
    StringRecord r;
    r.id = utf8ToBuffer(id);
    if (local) r.localString = utf8ToBuffer(local);
    part.records.push_back(r);
  };
  add("", "Language: de\n");  // the header is no message
  add("a", "A");
  add("b", nullptr);
  add("c", nullptr);
  add("n", "N");
  content.tables.push_back(part);
  BuildCounts counts;
  // Neither b nor c has a text in the content, so only this set tells the fuzzy message from the
  // untranslated one. The plural n is also counted as translated: 2 + 1 + 1 makes the 4 messages,
  // and the plural count is not part of that sum.
  counts.fuzzyIds.insert(u"b");
  counts.pluralIds.insert(u"n");
  const BuildSummary s = summarize(content, counts);
  EXPECT_EQ(summaryLine(s),
            "4 messages, 2 translated, 1 fuzzy, 1 untranslated, 1 plural");
  EXPECT_EQ(
      statisticsLine(s),
      "2 translated messages, 1 fuzzy translation, 1 untranslated message.");
  // statisticsLine leaves out counts of zero, except the translated one, which is printed even
  // when it is 0. summaryLine prints all its counts. Both use the singular for 1.
  EXPECT_EQ(statisticsLine(BuildSummary{1, 1, 0, 0, 0}),
            "1 translated message.");
  EXPECT_EQ(statisticsLine(BuildSummary{}), "0 translated messages.");
  EXPECT_EQ(summaryLine(BuildSummary{1, 1, 0, 0, 0}),
            "1 message, 1 translated, 0 fuzzy, 0 untranslated, 0 plural");
}

TEST(TextTableTest, AlignsByTerminalColumns) {
  EXPECT_EQ(displayWidth("abc"), 3u);
  EXPECT_EQ(displayWidth("日本語"), 6u);
  EXPECT_EQ(displayWidth("العربية"), 7u);
  EXPECT_EQ(displayWidth("e\xcc\x81"), 1u);  // e and a combining acute
  EXPECT_EQ(displayWidth("\xff"), 1u);       // a stray byte
  TextTable table;
  table.addRow({"a", "日本", "x"});
  table.addRow({"bbb", "c", ""});
  std::ostringstream out;
  table.print(out);
  // Columns are padded to their widest cell by display width, with two spaces between them: "a"
  // gets two spaces to reach the width of "bbb", then the gap. The empty last cell leaves no
  // trailing spaces on the second line.
  EXPECT_EQ(out.str(), "a    日本  x\nbbb  c\n");
}

// A null local or def leaves that member as StringRecord initializes it; for the local text
// describe shows this as "(absent)", the mark of an untranslated record.
StringRecord record(const char* id, const char* local,
                    const char* def = nullptr) {
  StringRecord r;
  r.id = utf8ToBuffer(id);
  if (local) r.localString = utf8ToBuffer(local);
  if (def) r.defaultString = utf8ToBuffer(def);
  return r;
}

LangFileContent source(std::vector<StringRecord> records,
                       const char* tag = nullptr) {
  LangFileContent c;
  c.hasLang = tag != nullptr;
  if (tag) c.lang.tagText = utf8ToBuffer(tag);
  StringTablePart part;
  part.records = std::move(records);
  c.tables.push_back(std::move(part));
  return c;
}

// Reads the first table only, and at(0) throws when there is none, which fails the test instead of
// reading out of bounds.
std::vector<std::string> describe(const LangFileContent& c) {
  std::vector<std::string> out;
  for (const StringRecord& r : c.tables.at(0).records) {
    out.push_back(
        bufferToUtf8(r.id) + "=" +
        (r.localString.isAbsent() ? "(absent)" : bufferToUtf8(r.localString)));
  }
  return out;
}

TEST(MergeSourcesTest, LaterSourcesReplaceAndBasesFill) {
  // A record keeps the place where its id first appeared, even if a later source replaces its
  // text: c stays third but reads "three". The base fills b, which had no text, leaves a at 1, and
  // appends e and f, which the sources lack. The language comes from the first source, not from
  // "xx".
  LangFileContent merged = mergeSources(
      {source({record("a", "1"), record("b", nullptr), record("c", "3")},
              "de-ch"),
       source({record("c", "three"), record("d", "4")}, "xx")},
      {source({record("b", "base-b"), record("e", "base-e"),
               record("a", "base-a"), record("f", nullptr)})});
  EXPECT_EQ(describe(merged),
            (std::vector<std::string>{"a=1", "b=base-b", "c=three", "d=4",
                                      "e=base-e", "f=(absent)"}));
  EXPECT_TRUE(merged.hasLang);
  EXPECT_EQ(bufferToUtf8(merged.lang.tagText), "de-ch");
  EXPECT_EQ(merged.tables.size(), 1u);
}

TEST(MergeSourcesTest, ASingleSourcePassesThroughAndTheLoadedTableIsUsed) {
  LangFileContent two = source({record("old", "x")});
  StringTablePart second;
  second.records.push_back(record("new", "y"));
  two.tables.push_back(second);
  StringTablePart noData;
  // A last table without data tells "the last table" apart from "the last table with data";
  // without it both rules would choose "new".
  noData.hasData = false;
  two.tables.push_back(noData);
  // Alone it stays as it is, every table kept.
  EXPECT_EQ(mergeSources({two}, {}).tables.size(), 3u);
  // Merged, it gives the table the library loads: the last one with data.
  EXPECT_EQ(describe(mergeSources({two}, {source({record("b", "z")})})),
            (std::vector<std::string>{"new=y", "b=z"}));
}

TEST(WholeCharactersPrefixTest, HoldsBackOnlyAnUnfinishedSequence) {
  struct Case {
    std::string bytes;
    std::size_t expected;
  };
  // Only a sequence that more bytes could complete is held back. Bytes that can never become valid
  // count as whole, since waiting for more input would not help: "a\xC3" gives 1, but "a\xFF"
  // gives 2.
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"a\xC3", 1},  // é cut after its first byte
      {"a\xC3\xA9", 3},
      {"\xE6\x97", 0},  // 日 cut after two of three
      {"\xE6\x97\xA5", 3},
      {"x\xF0\x9F\x98", 1},  // a 4-byte sequence cut after three
      {"x\xF0\x9F\x98\x80", 5},
      {"\x80\x80\x80\x80", 4},  // stray continuation bytes
      {"a\xFF", 2},             // a byte that starts no sequence
      {"\xE6\x97\xA5\xE6", 3},
  };
  for (const Case& c : cases) {
    // PrintToString escapes the bytes, because a cut sequence would put invalid UTF-8 into the
    // failure message.
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(wholeCharactersPrefix(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace kiv::tool
