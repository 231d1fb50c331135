// SPDX-License-Identifier: MIT
// The catalog scan: which files of a directory join the catalog, in which
// order, and what each entry holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_api.h"
#include "lang/lang_dir_scan.h"
#include "lang/lang_man.h"
#include "lang_test_files.h"
#include "platform/dir_listing.h"
#include "platform/platform.h"

namespace kiv::test {
namespace {

// Collects the tags by index, from 0 up to the count. Index order follows the system's listing of
// the directory, so the tests that compare this result with a fixed list sort it first.
std::vector<WString> langIds(const LangMan& man) {
  std::vector<WString> ids;
  for (std::int32_t i = 0; i < man.getLangCount(); ++i) {
    ids.emplace_back(man.getLangID(i));
  }
  return ids;
}

// The order in which the system lists the directory's language files.
std::vector<WString> listedNames(const TestDir& dir) {
  std::vector<WString> names;
  const WString pattern = dir.joined(u"*.kivLang");
  listDirectory(pattern.c_str(), [&](const WChar* name, bool isDirectory) {
    if (!isDirectory) names.emplace_back(name);
  });
  return names;
}

// A directory that cannot be listed is no reason for creation to fail: the manager exists, counts
// 0 languages and reports -1 as the current one. Of the three paths only "empty" is created;
// "missing" does not exist, and "missing/deeper" lacks its parent as well.
TEST(CatalogTest, EmptyOrMissingDirectoryGivesAManagerWithoutLanguages) {
  TestDir dir;
  dir.makeDir("empty");
  const WString cases[] = {dir.joined(u"empty"), dir.joined(u"missing"),
                           dir.joined(u"missing") + u"/deeper"};
  for (const WString& directory : cases) {
    Manager man = createManager(directory);
    ASSERT_NE(man, nullptr) << show(directory.c_str());
    EXPECT_EQ(kivLangMan_getLangCount(man.get()), 0);
    EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), -1);
  }
}

TEST(CatalogTest, DirectoryAndNameAreJoinedByExactlyOneSeparator) {
  TestDir dir;
  dir.writeLang("a.kivLang", langContent(u"en"));
  const WString base = dir.wide();
  struct Case {
    WString directory;
    WString expectedPath;
  };
  // A bare directory gets the platform's separator. One that already ends in "/" or "\" keeps that
  // character and gets no second one, so the caller's spelling survives in filePath.
  const Case cases[] = {
      {base, base + sys::kPathSeparator + u"a.kivLang"},
      {base + u"/", base + u"/a.kivLang"},
      {base + u"\\", base + u"\\a.kivLang"},
  };
  for (const Case& c : cases) {
    LangMan man(c.directory.c_str(), u"", nullptr);
    ASSERT_EQ(man.getLangCount(), 1) << show(c.directory.c_str());
    EXPECT_EQ(man.entry(0).filePath, c.expectedPath);
  }
}

TEST(CatalogTest, EmptyDirectoryStringScansTheCurrentDirectory) {
  TestDir dir;
  dir.writeLang("here.kivLang", langContent(u"de"));
  // The entry stores a relative path, which is resolved again when setCurrentLang opens the file.
  // The current directory must therefore stay the same until the end of the test, not just during
  // the scan.
  CurrentDir inside(dir.path());
  LangMan man(u"", u"", nullptr);
  ASSERT_EQ(man.getLangCount(), 1);
  EXPECT_EQ(man.entry(0).filePath, u"here.kivLang");
  // The bare name is good enough to load the file later.
  EXPECT_TRUE(man.setCurrentLang(0));
}

TEST(CatalogTest, NamesAreTestedCaseBlindAndDirectoriesSkipped) {
  TestDir dir;
  dir.writeLang("upper.KIVLANG", langContent(u"u1"));
  dir.writeLang("mixed.kIvLaNg", langContent(u"u2"));
  dir.writeLang(".kivLang", langContent(u"u3"));  // the extension alone
  dir.makeDir("folder.kivLang");
  dir.writeLang("other.kivLangs", langContent(u"u4"));
  LangMan man(dir.wide().c_str(), u"", nullptr);
  std::vector<WString> ids = langIds(man);
  // The system decides the listing order, so the tags are sorted before they are compared.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<WString>{u"u1", u"u2", u"u3"}));
}

// ".kivLang" is itself eight units long, the shortest name that passes. "kivLang" has seven and
// fails on length; "a.kivLan" has eight but the wrong ending; "a_kivLang" is long enough but has
// no dot before the extension. What stands before the last eight units does not matter, as the
// name starting with a non-ASCII letter shows.
TEST(CatalogTest, ExtensionTestNeedsEightUnits) {
  struct Case {
    const WChar* name;
    bool accepted;
  };
  const Case cases[] = {
      {u".kivLang", true},   {u"a.KIVLANG", true},
      {u"kivLang", false},   {u"a.kivLan", false},
      {u"", false},          {u"x.kivLang.", false},
      {u"a_kivLang", false}, {u"\u00e4.kivlang", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasLangFileExtension(c.name), c.accepted) << show(c.name);
  }
}

// The prefix is matched without regard to case, so "APP_" finds the same two files as "app_". It
// need not end at an underscore: "tool" finds "tool_fr.kivLang". The empty prefix lets all three
// through.
TEST(CatalogTest, PrefixNarrowsTheScan) {
  TestDir dir;
  dir.writeLang("app_de.kivLang", langContent(u"de"));
  dir.writeLang("app_en.kivLang", langContent(u"en"));
  dir.writeLang("tool_fr.kivLang", langContent(u"fr"));
  struct Case {
    const WChar* prefix;
    std::size_t count;
  };
  const Case cases[] = {
      {u"", 3}, {u"app_", 2}, {u"APP_", 2}, {u"tool", 1}, {u"none", 0}};
  for (const Case& c : cases) {
    LangMan man(dir.wide().c_str(), c.prefix, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(man.getLangCount()), c.count)
        << show(c.prefix);
  }
}

// Unlike the file name prefix, the application identifier is case-sensitive and is not trimmed:
// "APP" and "App " match nothing. Null and "" differ. Null switches the filter off and gives all
// four files, while "" selects the files whose identifier is empty or not stored, here c and d.
TEST(CatalogTest, ApplicationFilterComparesUnitForUnit) {
  TestDir dir;
  dir.writeLang("a.kivLang", langContent(u"a", u"", u"", u"App"));
  dir.writeLang("b.kivLang", langContent(u"b", u"", u"", u"app"));
  dir.writeLang("c.kivLang", langContent(u"c"));  // no "apid" chunk
  dir.writeLang("d.kivLang", langContent(u"d", u"", u"", u""));
  struct Case {
    const WChar* applicationId;
    std::vector<WString> ids;
  };
  const Case cases[] = {
      {nullptr, {u"a", u"b", u"c", u"d"}},
      {u"App", {u"a"}},
      {u"app", {u"b"}},
      {u"APP", {}},
      {u"", {u"c", u"d"}},
      {u"App ", {}},
  };
  for (const Case& c : cases) {
    LangMan man(dir.wide().c_str(), u"", c.applicationId);
    std::vector<WString> ids = langIds(man);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << show(c.applicationId);
  }
}

// Bytes of a language file that the header read must reject.
std::vector<std::pair<std::string, std::string>> damagedFiles(
    const std::string& valid) {
  // The first eight bytes are the signature, which two of the cases replace. "cut5" ends inside
  // it, "cut12" four bytes after it, and "cutHeader" lacks only the last three bytes. `valid` must
  // hold at least eight bytes, or substr(8) throws; the caller asserts more than 40.
  return {
      {"empty", ""},
      {"signature", "URESFILX" + valid.substr(8)},
      {"lowercase", "uresfile" + valid.substr(8)},
      {"cut5", valid.substr(0, 5)},
      {"cut12", valid.substr(0, 12)},
      {"cutHeader", valid.substr(0, valid.size() - 3)},
  };
}

TEST(CatalogTest, DamagedFilesAreLeftOutAndTheRestKeepsListingOrder) {
  TestDir dir;
  // A header-only file: any cut lands inside its header chunks.
  LangFileContent headerOnly =
      langContent(u"zz-zz", u"Native", u"Sub", u"Z", u"a comment long enough");
  // With a string table at the end, cutting three bytes would leave the header readable and the
  // file would rightly join the catalog.
  headerOnly.tables.clear();
  dir.writeLang("valid.kivLang", headerOnly);
  std::string valid;
  {
    std::ifstream in(dir.path() / "valid.kivLang", std::ios::binary);
    valid.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(valid.size(), 40u);
  // The pattern file is itself valid and would otherwise show up as a fifth entry.
  dir.remove("valid.kivLang");

  const char* good[] = {"b_good", "d_good", "f_good", "h_good"};
  for (const char* name : good) {
    dir.writeLang(std::string(name) + ".kivLang", langContent(u"en"));
  }
  // The step of two gives the six damaged files the letters a, c, e, g, i and k, between and after
  // the good b, d, f and h. Where the system lists by name, a scan that gave up at the first bad
  // file would lose every good one.
  char letter = 'a';
  for (const auto& [what, bytes] : damagedFiles(valid)) {
    dir.writeBytes(std::string(1, letter) + "_" + what + ".kivLang", bytes);
    letter = static_cast<char>(letter + 2);
  }

  // Taken before the scan, so that a descriptor left open by any rejected file shows as a
  // difference. A negative count skips the comparison.
  const int openBefore = openDescriptorCount();
  LangMan man(dir.wide().c_str(), u"", nullptr);
  if (openBefore >= 0) {
    EXPECT_EQ(openDescriptorCount(), openBefore);
  }

  std::vector<WString> expected;
  // The expected order is read from the system's own listing instead of being assumed
  // alphabetical; the scan has to keep it while dropping the damaged files.
  for (const WString& name : listedNames(dir)) {
    if (name.find(u"_good") != WString::npos)
      expected.push_back(dir.joined(name.c_str()));
  }
  ASSERT_EQ(expected.size(), 4u);
  std::vector<WString> paths;
  for (std::int32_t i = 0; i < man.getLangCount(); ++i) {
    paths.push_back(man.entry(i).filePath);
  }
  EXPECT_EQ(paths, expected);

  // No file is left open: Windows refuses to delete an open file.
  for (const WString& name : listedNames(dir)) {
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(dir.path() / name, error))
        << show(name.c_str()) << ": " << error.message();
  }
}

TEST(CatalogTest, EntryFieldsComeFromTheHeaderAndTheIsoTables) {
  struct Case {
    const WChar* tag;
    const WChar* englishName;
    const WChar* englishSubName;
  };
  // Language and country are looked up separately: "xx-zz" has no language name but still a
  // country text, and "xx-uk" has neither, as the United Kingdom is found under "gb". Two-letter
  // and three-letter language codes both work, in either case. Trailing spaces belong to the
  // table's texts. In the last tag 0x0165 has the low byte 0x65, 'e', and 0x0175 has 0x75, 'u', so
  // it is looked up as "en-us".
  const Case cases[] = {
      {u"en-us", u"English", u"United States of America"},
      {u"EN-US", u"English", u"United States of America"},
      {u"en", u"English", u""},
      {u"eng-gb", u"English", u"United Kingdom (Great Britain)"},
      {u"fr-ci", u"French", u"C\u00f4te D'ivoire (Ivory Coast)"},
      {u"fr-re", u"French", u"R\u00e9union"},
      {u"vol", u"Volap\u00fck", u""},
      {u"ine-md", u"Indo-European (Other)", u"Moldova, Republic of "},
      {u"xx-zz", u"", u"Unknown or unspecified country "},
      {u"xx-uk", u"", u""},
      {u"x-klingon", u"", u""},
      {u"", u"", u""},
      // Only the low byte of each unit is looked up.
      {u"\u0165n-\u0175s", u"English", u"United States of America"},
  };
  for (const Case& c : cases) {
    TestDir dir;
    dir.writeLang("l.kivLang", langContent(c.tag, u"Nat", u"Sub"));
    LangMan man(dir.wide().c_str(), u"", nullptr);
    ASSERT_EQ(man.getLangCount(), 1) << show(c.tag);
    EXPECT_EQ(WString(man.getLangID(0)), c.tag);
    EXPECT_EQ(WString(man.getEnglishLangName(0)), c.englishName) << show(c.tag);
    EXPECT_EQ(WString(man.getEnglishSubLangName(0)), c.englishSubName)
        << show(c.tag);
    // The tag is kept as the file spells it, so "EN-US" stays in capitals although its lookup
    // ignores case.
    EXPECT_EQ(WString(man.entry(0).tag.getText()), c.tag);
  }
}

TEST(CatalogTest, GettersGiveHeaderTextsAndEmptyStringsForAbsentOnes) {
  TestDir dir;
  dir.writeLang("a_full.kivLang", langContent(u"de-ch", u"Deutsch", u"Schweiz",
                                              u"App", u"Swiss German"));
  LangFileContent bare;  // no "lang" chunk: the empty tag
  bare.hasLang = false;
  dir.writeLang("b_bare.kivLang", bare);
  LangFileContent absent;  // tag only, native names stored absent
  absent.lang.tagText.assign(u"en");
  dir.writeLang("c_absent.kivLang", absent);

  using Getter = const kivChar*(KIV_LANG_CALL*)(kivLangManHandle, int32_t);
  struct Expected {
    const WChar* langId;
    const WChar* englishName;
    const WChar* englishSubName;
    const WChar* nativeName;
    const WChar* nativeSubName;
    const WChar* comment;
  };
  const Expected expected[] = {
      {u"de-ch", u"German", u"Switzerland", u"Deutsch", u"Schweiz",
       u"Swiss German"},
      {u"", u"", u"", u"", u"", u""},
      {u"en", u"English", u"", u"", u"", u""},
  };

  Manager man = createManager(dir.wide());
  ASSERT_EQ(kivLangMan_getLangCount(man.get()), 3);
  // Entries are paired with their expectations by tag, since the listing order is not fixed. This
  // works because the three tags, one of them empty, all differ.
  for (std::int32_t i = 0; i < 3; ++i) {
    const WString id = W(kivLangMan_getLangID(man.get(), i));
    const Expected* e = nullptr;
    for (const Expected& candidate : expected) {
      if (id == candidate.langId) e = &candidate;
    }
    ASSERT_NE(e, nullptr) << show(id.c_str());
    const std::pair<Getter, const WChar*> checks[] = {
        {kivLangMan_getEnglishLangName, e->englishName},
        {kivLangMan_getNativeLangName, e->nativeName},
        {kivLangMan_getNativeSubLangName, e->nativeSubName},
        {kivLangMan_getLangComment, e->comment},
    };
    for (const auto& [getter, text] : checks) {
      const kivChar* got = getter(man.get(), i);
      // An absent text must come back as an empty string, not as null; the fatal check also
      // protects the conversion below.
      ASSERT_NE(got, nullptr) << show(id.c_str());
      EXPECT_EQ(WString(W(got)), text) << show(id.c_str());
    }
    // The country name's wording is the table's; only its presence is
    // fixed here.
    const kivChar* country = kivLangMan_getEnglishSubLangName(man.get(), i);
    ASSERT_NE(country, nullptr);
    // Compares two truth values: both names are empty or both are filled.
    EXPECT_EQ(W(country)[0] != 0, e->englishSubName[0] != 0)
        << show(id.c_str());
  }
}

}  // namespace
}  // namespace kiv::test
