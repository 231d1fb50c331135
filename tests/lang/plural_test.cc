// SPDX-License-Identifier: MIT
// Plural forms through the exports: the form the file's rule chooses, the
// caller's own fallback pointers on every miss, and files with plural
// messages and a rule that every older path reads as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host_api.h"
#include "lang_test_files.h"
#include "resfile/lang_file_reader.h"
#include "support/fixture_builder.h"

namespace kiv::test {
namespace {

// Checks which stored form of a plural message the library returns for a number n, given the rule
// carried by the language file. The helpers build file contents whose forms are joined by zero
// units; each test writes such files, opens a manager over the directory, sets the current
// language and then asks for strings. The two fallback texts are compared by address, so a miss
// must hand back the caller's own pointer and not a copy. Later tests cover rules that cannot be
// used, switching between languages, wrong calls, and damaged rule chunks built byte by byte.
const WChar kSingularText[] = u"one item";
const WChar kPluralText[] = u"many items";
const kivChar* const kSingular = K(kSingularText);
const kivChar* const kPlural = K(kPluralText);

// The local string of a plural message: forms joined by zero units.
WString forms(std::initializer_list<const char16_t*> parts) {
  WString out;
  for (const char16_t* p : parts) {
    // An empty out does not prove that this is the first part, because an empty first form leaves
    // it empty too. The pointer comparison covers that: {u"", u"x"} still gets its separator. No
    // zero follows the last form, so f0, f1 and f2 make 8 units.
    if (!out.empty() || p != *parts.begin()) out.push_back(0);
    out += p;
  }
  return out;
}

void addPlural(LangFileContent& content, const WChar* id, const WString& local,
               const WString& defaults) {
  // The record is added with null texts and then filled through its last position in the last
  // table, so nothing may be added in between. The explicit lengths carry the embedded zeros
  // along, where a zero-terminated copy would end after the first form.
  addString(content, id, nullptr, nullptr);
  kiv::StringRecord& r = content.tables.back().records.back();
  r.localString.assignUnits(local.data(),
                            static_cast<std::uint32_t>(local.size()));
  r.defaultString.assignUnits(defaults.data(),
                              static_cast<std::uint32_t>(defaults.size()));
}

LangFileContent pluralContent(const WChar* tag, const WChar* rule) {
  LangFileContent content = langContent(tag);
  // A null rule leaves the flag as langContent set it, which gives the tests a file without a rule
  // of its own.
  if (rule != nullptr) {
    content.hasPluralForms = true;
    content.pluralForms.assign(rule);
  }
  const WString defaults = forms({u"%d file", u"%d files"});
  addPlural(content, u"files", forms({u"f0", u"f1", u"f2"}), defaults);
  // The literal is split because a hex escape takes as many hex digits as follow. Written in one
  // piece, \x04 would swallow the f of "files". The 04 unit is the separator gettext puts between
  // context and message id.
  addPlural(content,
            u"ctx\x04"
            u"files",
            forms({u"c0", u"c1", u"c2"}), defaults);
  addPlural(content, u"two", forms({u"t0", u"t1"}), defaults);
  // Its second form exists but is empty, which must be told apart from a form that is missing: the
  // first answers an empty string, the second form 0.
  addPlural(content, u"empty form", forms({u"e0", u""}), defaults);
  addString(content, u"plain", u"plain text", u"plain default");
  // Has a default text but no local one. The plural lookup does not turn to that default and
  // answers with the caller's fallback, even for n = 1.
  addString(content, u"absent", nullptr, u"absent default");
  return content;
}

std::u16string text(const kivChar* s) {
  // Building a string from a null pointer is undefined, so null becomes a visible word and a
  // failed lookup shows up as an ordinary mismatch.
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u"(null)";
}

struct Case {
  const char* id;
  std::uint64_t n;
  const char16_t* expected;  // null: the fallback for n
};

// This is 9223372036854775813, above the signed 64-bit range. It ends in 13, so the three-form
// rule below gives index 2 and "f2".
constexpr std::uint64_t kBig = (std::uint64_t{1} << 63) + 5;

// The default rule (n != 1) over "files": the first form for 1, the second
// for 0 and 2.
void expectDefaultRuleForms(kivLangManHandle man) {
  const struct {
    std::uint64_t n;
    const char16_t* form;
  } cases[] = {{1, u"f0"}, {0, u"f1"}, {2, u"f1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(text(kivLangMan_getPluralString(man, K(u"files"), c.n, kSingular,
                                              kPlural)),
              c.form)
        << "n=" << c.n;
  }
}

TEST(PluralExport, TheRuleChoosesTheForm) {
  TestDir dir;
  // Russian-style: three forms.
  dir.writeLang(
      "ru.kivLang",
      pluralContent(
          u"ru",
          u"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : "
          u"n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"));
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  // 21 ends in 1 and is not 11, so it gives index 0. 11 is excluded by n%100 and ends at 2. 104
  // ends in 4 with n%100 = 4, below 10, so it gives 1. The value 5 + 2^32 is 4294967301, which
  // ends in 01 and gets form 0 from the rule itself, while plain 5 gets there because index 2 is
  // beyond the two stored forms.
  const Case cases[] = {
      {"files", 1, u"f0"},
      {"files", 21, u"f0"},
      {"files", 11, u"f2"},
      {"files", 3, u"f1"},
      {"files", 0, u"f2"},
      {"files", 104, u"f1"},
      {"files", kBig, u"f2"},
      {"ctx\x04"
       "files",
       2, u"c1"},
      // Two stored forms: index 2 lies beyond them, and gives form 0.
      {"two", 1, u"t0"},
      {"two", 2, u"t1"},
      {"two", 5, u"t0"},
      {"two", 5 + (std::uint64_t{1} << 32), u"t0"},
      {"empty form", 3, u""},
      {"empty form", 5, u"e0"},
      // A message of one form: form 0 only.
      {"plain", 1, u"plain text"},
      {"plain", 2, nullptr},
      {"absent", 1, nullptr},
      {"absent", 2, nullptr},
      {"unknown", 1, nullptr},
      {"unknown", 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " n=" + std::to_string(c.n));
    // Widens the id unit by unit, which suits the ASCII ids of the table and their 04 separator.
    const WString id(c.id, c.id + std::char_traits<char>::length(c.id));
    const kivChar* got = kivLangMan_getPluralString(man.get(), K(id.c_str()),
                                                    c.n, kSingular, kPlural);
    if (c.expected == nullptr) {
      // The fallback follows n == 1 and not the file's rule. Comparing pointers also proves that
      // the caller's own text came back.
      EXPECT_EQ(got, c.n == 1 ? kSingular : kPlural);
    } else {
      EXPECT_EQ(text(got), c.expected);
    }
  }
  // The forms stay where they are until the language changes.
  const kivChar* first =
      kivLangMan_getPluralString(man.get(), K(u"files"), 3, kSingular, kPlural);
  // With null fallbacks a miss would return null, so equality with first shows that both calls
  // returned the same stored form.
  EXPECT_EQ(
      kivLangMan_getPluralString(man.get(), K(u"files"), 3, nullptr, nullptr),
      first);
  // The fifteen see form 0 and the msgid, as they always did.
  EXPECT_EQ(text(kivLangMan_getLocalString(man.get(), K(u"files"), nullptr)),
            u"f0");
  // The stored default holds two forms, and reading it as a zero-terminated string shows the
  // first.
  EXPECT_EQ(text(kivLangMan_getDefaultString(man.get(), K(u"files"))),
            u"%d file");
}

// An index the rule gives at or past its own nplurals, or past the forms a
// message stores, answers form 0 as gettext does (even when the message
// stores more forms than nplurals); a message of one text and an unknown id
// keep the host's fallback.
TEST(PluralExport, AnIndexPastTheRuleOrTheFormsAnswersFormZero) {
  struct RuleCase {
    const char16_t* rule;
    std::uint64_t n;
    const char16_t* twoForms;    // "two": F0, F1
    const char16_t* threeForms;  // "three": G0, G1, G2
    bool plainText;  // "plain" (one text) answers it, else the fallback
  };
  // With nplurals=2 and plural=n, n = 2 gives index 2. Message "three" does store G2, but the
  // index is not below nplurals, so G0 is the answer. With nplurals=3 and n%3 the same n reaches
  // G2, while "two" has no third form and gives F0. The one-text message answers just where the
  // rule itself yields 0, so an index out of range does not count as form 0 for it.
  const RuleCase cases[] = {
      {u"nplurals=2; plural=n;", 0, u"F0", u"G0", true},
      {u"nplurals=2; plural=n;", 1, u"F1", u"G1", false},
      {u"nplurals=2; plural=n;", 2, u"F0", u"G0", false},
      {u"nplurals=2; plural=n;", 3, u"F0", u"G0", false},
      {u"nplurals=2; plural=n;", 5, u"F0", u"G0", false},
      {u"nplurals=2; plural=n-1;", 0, u"F0", u"G0", false},  // 2^64 - 1
      {u"nplurals=2; plural=n-1;", 1, u"F0", u"G0", true},
      {u"nplurals=2; plural=n-1;", 2, u"F1", u"G1", false},
      {u"nplurals=2; plural=n%3;", 2, u"F0", u"G0", false},
      {u"nplurals=2; plural=n%3;", 4, u"F1", u"G1", false},
      {u"nplurals=3; plural=n%3;", 2, u"F0", u"G2", false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " n=" << c.n);
    TestDir dir;
    LangFileContent content = langContent(u"xx");
    content.hasPluralForms = true;
    // The rule is part of the file, so each row needs its own directory, file and manager.
    content.pluralForms.assign(c.rule);
    const WString defaults = forms({u"%d file", u"%d files"});
    addPlural(content, u"two", forms({u"F0", u"F1"}), defaults);
    addPlural(content, u"three", forms({u"G0", u"G1", u"G2"}), defaults);
    addString(content, u"plain", u"plain text", u"plain default");
    dir.writeLang("xx.kivLang", content);
    Manager man = createManager(dir.wide());
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
    EXPECT_EQ(text(kivLangMan_getPluralString(man.get(), K(u"two"), c.n,
                                              kSingular, kPlural)),
              c.twoForms);
    EXPECT_EQ(text(kivLangMan_getPluralString(man.get(), K(u"three"), c.n,
                                              kSingular, kPlural)),
              c.threeForms);
    // Chosen by n alone, independent of the rule: with plural=n the index for n = 1 is 1, yet the
    // unknown id still gets the singular.
    const kivChar* fallback = c.n == 1 ? kSingular : kPlural;
    const kivChar* plain = kivLangMan_getPluralString(man.get(), K(u"plain"),
                                                      c.n, kSingular, kPlural);
    if (c.plainText) {
      EXPECT_EQ(text(plain), u"plain text");
    } else {
      EXPECT_EQ(plain, fallback);
    }
    EXPECT_EQ(kivLangMan_getPluralString(man.get(), K(u"unknown"), c.n,
                                         kSingular, kPlural),
              fallback);
  }
}

TEST(PluralExport, WithoutAUsableRuleTheDefaultIsNotOne) {
  // The expected answers would expose a rule that was used after all: plural=n gives "f0" for 0,
  // while the default rule gives "f1" there and "f0" for 1.
  const WChar* rules[] = {
      nullptr,  // no chunk
      u"nplurals=3; plural=n %;",
      u"nplurals=9; plural=n;",
      u"nplurals=2; "
      u"plural=((((((((((((((((((((((((((((((((((((((((((((((((((((("
      u"((((((((((((((((((((((((((((((((((((((((((((((((((((((((n))))))))))))))"
      u"))"
      u"))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))"
      u";",
  };
  for (const WChar* rule : rules) {
    SCOPED_TRACE(rule ? std::u16string(rule).size() : 0);
    TestDir dir;
    dir.writeLang("fr.kivLang", pluralContent(u"fr", rule));
    Manager man = createManager(dir.wide());
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
    expectDefaultRuleForms(man.get());
  }
}

TEST(PluralExport, ARuleIsTheCurrentLanguagesOwn) {
  TestDir dir;
  dir.writeLang("a.kivLang", pluralContent(u"ja", u"nplurals=1; plural=0;"));
  dir.writeLang("b.kivLang", pluralContent(u"fr", u"nplurals=2; plural=n>1;"));
  dir.writeLang("c.kivLang", pluralContent(u"de", nullptr));
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 3);
  const struct {
    const char16_t* tag;
    // For n = 0 the first rule gives 0, n>1 gives 0 and the default n != 1 gives 1. The first
    // language comes round again at the end to show that its rule returns after one without a rule
    // was current.
    const char16_t* forN0;
  } expected[] = {
      {u"ja", u"f0"}, {u"fr", u"f0"}, {u"de", u"f1"}, {u"ja", u"f0"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(std::u16string(e.tag).size());
    const int32_t index =
        kivLangMan_findLangWithMatchingID(man.get(), K(e.tag));
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), index), 1);
    EXPECT_EQ(text(kivLangMan_getPluralString(man.get(), K(u"files"), 0,
                                              kSingular, kPlural)),
              e.forN0);
  }
  // No current language: the fallbacks.
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), -1), 1);
  EXPECT_EQ(
      kivLangMan_getPluralString(man.get(), K(u"files"), 1, kSingular, kPlural),
      kSingular);
  EXPECT_EQ(
      kivLangMan_getPluralString(man.get(), K(u"files"), 0, kSingular, kPlural),
      kPlural);
}

TEST(PluralExport, MisuseAnswersTheFallbackPointer) {
  EXPECT_EQ(
      kivLangMan_getPluralString(nullptr, K(u"files"), 1, kSingular, kPlural),
      kSingular);
  EXPECT_EQ(
      kivLangMan_getPluralString(nullptr, K(u"files"), 2, kSingular, kPlural),
      kPlural);
  // The plural pointer is passed back even when it is null; the singular does not step in. The
  // formatting lookup differs here, as it uses the singular text when there is no plural.
  EXPECT_EQ(
      kivLangMan_getPluralString(nullptr, K(u"files"), 2, kSingular, nullptr),
      nullptr);
  TestDir dir;
  dir.writeLang("a.kivLang", pluralContent(u"en", nullptr));
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  EXPECT_EQ(
      kivLangMan_getPluralString(man.get(), nullptr, 1, kSingular, kPlural),
      kSingular);
  EXPECT_EQ(
      kivLangMan_getPluralString(man.get(), nullptr, 0, kSingular, kPlural),
      kPlural);
  EXPECT_EQ(
      kivLangMan_getPluralString(man.get(), K(u"unknown"), 1, nullptr, kPlural),
      nullptr);
}

TEST(PluralExport, TheRuleChunkIsPassedOverByTheHeaderScanAndKeptByTheReader) {
  TestDir dir;
  const WChar rule[] = u"nplurals=3; plural=n%3;";
  LangFileContent content = pluralContent(u"de-ch", rule);
  // A comment is stored beside the rule, so the scan has to find the tag and the comment although
  // the file also holds a chunk it does not need.
  content.hasComment = true;
  content.comment.assign(u"a comment beside the rule");
  dir.writeLang("a.kivLang", content);
  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);
  EXPECT_EQ(text(kivLangMan_getLangID(man.get(), 0)), u"de-ch");
  EXPECT_EQ(text(kivLangMan_getLangComment(man.get(), 0)),
            u"a comment beside the rule");
  // Reads the file directly, without the manager, to show that the rule and the zero-joined forms
  // survive writing and reading unchanged.
  const LangFileContent back =
      readLangFileContent(dir.joined(u"a.kivLang").c_str());
  EXPECT_TRUE(back.hasPluralForms);
  EXPECT_EQ(back.pluralForms, WBuffer(rule));
  ASSERT_EQ(back.tables.size(), 1u);
  EXPECT_EQ(back.tables[0].records[0].localString,
            content.tables[0].records[0].localString);
}

// Hostile rule chunks: each file still loads, its strings answer, and the
// rule is the default one (n != 1).
TEST(PluralExport, HostileRuleChunksLeaveTheDefaultRule) {
  using namespace kiv::test;
  // The counts 8 and 3 are needed because a string built from the literal alone would end at its
  // first zero and lose the later forms.
  const Chunk data = nested(
      "STMP",
      {chunk("data",
             stringTable({{0, u"files", std::u16string(u"f0\0f1\0f2", 8),
                           std::u16string(u"a\0b", 3), std::nullopt}}))});
  const Chunk lang = chunk(
      "lang",
      concat({countedString(u"xx"), countedString(u""), countedString(u"")}));
  // If this rule were accepted it would mean plain n, and n = 0 would answer "f0" where the
  // default rule answers "f1".
  const std::u16string deep = u"nplurals=3; plural=" +
                              std::u16string(5000, u'(') + u"n" +
                              std::u16string(5000, u')') + u";";
  struct Hostile {
    const char* name;
    Chunk rule;
  };
  // The first rule is 5242880 units of two bytes. The false count claims 1000 units where 23
  // follow. The huge constant exceeds the largest 64-bit value, 18446744073709551615, and so makes
  // the rule unusable.
  const Hostile cases[] = {
      // 10 MB of text: never read, let alone parsed.
      {"10 MB of rule",
       chunk("plfm", countedString(std::u16string(5 << 20, u'(')))},
      {"nested beyond the limit", chunk("plfm", countedString(deep))},
      {"a count beyond the payload",
       chunk("plfm", rawCountedString(1000, u"nplurals=3; plural=n%3;"))},
      {"a payload too short for a count", chunk("plfm", Bytes{1, 0})},
      {"an absent rule", chunk("plfm", absentString())},
      {"a huge constant",
       chunk("plfm",
             countedString(u"nplurals=3; plural=n%99999999999999999999;"))},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir dir;
    // The rule chunk stands between the language and its strings, so the reader must get past it
    // to find "files" at all.
    const Bytes file = containerFile({lang, c.rule, data});
    dir.writeBytes("x.kivLang", std::string(file.begin(), file.end()));
    Manager man = createManager(dir.wide());
    // A bad rule must not cost the file its place in the list; the forms are then checked against
    // the default rule.
    ASSERT_EQ(kivLangMan_getLangCount(man.get()), 1);
    ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
    expectDefaultRuleForms(man.get());
  }
}

}  // namespace
}  // namespace kiv::test
