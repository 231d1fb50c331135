// SPDX-License-Identifier: MIT
// The best language for a tag, and the companion-file search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host_api.h"
#include "lang/lang_man.h"
#include "lang_test_files.h"

namespace kiv::test {
namespace {

// A manager over a catalog of the given tags, in this order.
std::unique_ptr<LangMan> catalogOf(const std::vector<const WChar*>& tags) {
  // Built in memory without any file, so a tag's place in the list is the index the tests expect
  // back. The manager takes over the entries.
  std::vector<std::unique_ptr<LangEntry>> entries;
  for (const WChar* tag : tags) {
    auto entry = std::make_unique<LangEntry>();
    entry->tag.parse(tag);
    entry->langId = tag;
    entries.push_back(std::move(entry));
  }
  return std::make_unique<LangMan>(std::move(entries));
}

// The score grows with the leading subtags shared, and on a tie a later entry takes over only when
// it has more subtags than the query. For en-us over en-us and en-us-x, the three subtags of
// en-us-x exceed the query's two and index 1 wins. For x-abc over x-abc-de and x-abc, the later
// entry has no more subtags than the query, so index 0 stays.
TEST(FindLangWithMatchingIdTest, ScoresAndTies) {
  struct Case {
    std::vector<const WChar*> catalog;
    const WChar* query;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{u"de", u"de-de", u"en-us"}, u"en-us", 2},
      {{u"de", u"de-de", u"en-us"}, u"fr", -1},
      {{u"de", u"de-de", u"en-us"}, u"EN-US", -1},  // case counts
      // de is a leading part of the query and scores as high as de-de,
      // which has no more subtags than the query: the earlier entry stays.
      {{u"de", u"de-de", u"en-us"}, u"de-de", 0},
      {{u"de", u"de-de", u"en-us"}, u"de-at", 0},
      // Equal scores: the query does not have fewer subtags than en-us.
      {{u"en", u"en-us"}, u"en-us", 0},
      {{u"en-us", u"en"}, u"en-us", 0},
      // A later entry with more subtags than the query replaces the choice,
      // the last such one winning.
      {{u"en", u"en-us", u"en-gb"}, u"en", 2},
      {{u"en-us", u"en"}, u"en", 0},
      {{u"en", u"en-us", u"en"}, u"en", 1},
      // A longer match beats an earlier shorter one.
      {{u"en-gb", u"en-us"}, u"en-us", 1},
      {{u"en-us-x", u"en-us"}, u"en-us-x", 0},
      {{u"en-us", u"en-us-x"}, u"en-us-x", 0},
      {{u"en-us", u"en-us-x"}, u"en-us", 1},
      {{}, u"en", -1},
      {{u"en"}, u"", -1},
      {{u""}, u"", 0},
      {{u"x-abc-de", u"x-abc"}, u"x-abc", 0},
  };
  for (const Case& c : cases) {
    auto man = catalogOf(c.catalog);
    EXPECT_EQ(man->findLangWithMatchingID(c.query), c.expected)
        << show(c.query) << " over " << c.catalog.size() << " entries from "
        << show(c.catalog.empty() ? u"" : c.catalog[0]);
  }
}

TEST(FindLangWithMatchingIdTest, ThroughTheExport) {
  TestDir dir;
  dir.writeLang("a.kivLang", langContent(u"en"));
  dir.writeLang("b.kivLang", langContent(u"de-de"));
  Manager man = createManager(dir.wide());
  // en-gb is not in the catalog; en answers as a leading part of it. The index is looked up and
  // then checked by its id, so the test does not rest on the order of the scan.
  const std::int32_t en =
      kivLangMan_findLangWithMatchingID(man.get(), K(u"en-gb"));
  ASSERT_GE(en, 0);
  EXPECT_EQ(WString(W(kivLangMan_getLangID(man.get(), en))), u"en");
  EXPECT_EQ(kivLangMan_findLangWithMatchingID(man.get(), K(u"fr")), -1);
  // Matching changes neither the current language nor anything else.
  EXPECT_EQ(kivLangMan_getCurrentLang(man.get()), -1);
}

// Companion files in a directory of their own, searched through a manager
// over a catalog of given tags.
class LocalFileTest : public ::testing::Test {
 protected:
  static void files(const TestDir& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) dir.writeBytes(name, name);
  }
  void files(const std::vector<std::string>& names) { files(dir_, names); }
  // The search with the user's locale given, as the system would answer it.
  static const WChar* find(const TestDir& dir, LangMan& man,
                           const WChar* userLocale,
                           const WChar* fallbackTag = nullptr) {
    return man.findLocalFile(dir.wide().c_str(), u"manual_", u".chm",
                             fallbackTag, LangTag(userLocale));
  }
  const WChar* find(LangMan& man, const WChar* userLocale) {
    return find(dir_, man, userLocale);
  }
  WString path(const WChar* name) const { return dir_.joined(name); }

  TestDir dir_;
};

// Candidates are asked in the order current language, user's locale, fallback tag, en-us, and the
// first with a hit ends the search, even if the hit is weak. With de-ch current and en-us as
// locale, manual_de-at.chm shares only the language yet wins over the exact manual_en-us.chm. For
// the single candidate de-ch, manual_de.chm comes before manual_de-ch.chm, and that before
// manual_de-at.chm.
TEST_F(LocalFileTest, CandidatesAndRanking) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    const WChar* current;     // null: no current language
    const WChar* userLocale;  // u"": the locale gives no tag
    const WChar* fallbackTag;
    const WChar* expected;  // null: no file
  };
  const Case cases[] = {
      {"leading part of the locale first",
       {"manual_de.chm", "manual_de-ch.chm", "manual_en-us.chm"},
       nullptr,
       u"de-ch",
       nullptr,
       u"manual_de.chm"},
      {"a weak hit of the locale before en-us",
       {"manual_fr-ca.chm", "manual_en-us.chm"},
       nullptr,
       u"fr-fr",
       nullptr,
       u"manual_fr-ca.chm"},
      {"exact beats another country",
       {"manual_de-at.chm", "manual_de-ch.chm"},
       nullptr,
       u"de-ch",
       nullptr,
       u"manual_de-ch.chm"},
      {"current language first",
       {"manual_de.chm", "manual_en.chm"},
       u"en-gb",
       u"de-ch",
       nullptr,
       u"manual_en.chm"},
      {"first candidate with a hit decides",
       {"manual_de-at.chm", "manual_en-us.chm"},
       u"de-ch",
       u"en-us",
       nullptr,
       u"manual_de-at.chm"},
      {"fallback tag after the locale",
       {"manual_fr.chm", "manual_en-us.chm"},
       nullptr,
       u"de",
       u"fr",
       u"manual_fr.chm"},
      {"en-us last",
       {"manual_en-us.chm", "manual_it.chm"},
       nullptr,
       u"de",
       u"fr",
       u"manual_en-us.chm"},
      {"en-us finds a leading part",
       {"manual_en.chm"},
       nullptr,
       u"",
       nullptr,
       u"manual_en.chm"},
      {"an empty fallback text is a candidate",
       {"manual_-us.chm", "manual_en-us.chm"},
       nullptr,
       u"",
       u"",
       u"manual_-us.chm"},
      {"an empty locale tag is not",
       {"manual_-us.chm", "manual_en-us.chm"},
       nullptr,
       u"",
       nullptr,
       u"manual_en-us.chm"},
      {"language part case counts",
       {"manual_DE.chm", "manual_en-us.chm"},
       nullptr,
       u"de",
       nullptr,
       u"manual_en-us.chm"},
      {"suffix case does not",
       {"manual_de.CHM"},
       nullptr,
       u"de",
       nullptr,
       u"manual_de.CHM"},
      {"nothing between prefix and suffix",
       {"manual_.chm"},
       nullptr,
       u"",
       u"",
       nullptr},
      {"other suffix", {"manual_de.txt"}, nullptr, u"de", nullptr, nullptr},
      {"nothing at all", {}, u"de", u"de", u"de", nullptr},
  };
  for (const Case& c : cases) {
    TestDir dir;  // a clean directory per case
    files(dir, c.files);
    auto man = c.current ? catalogOf({c.current}) : catalogOf({});
    if (c.current) {
      // The catalog entry has no file, so the load fails; the index, and
      // with it the current language's tag, stays.
      man->setCurrentLang(0);
      // Were the index to stay at -1, the case would run without the current language it is about.
      ASSERT_EQ(man->getCurrentLang(), 0);
    }
    const WChar* got = find(dir, *man, c.userLocale, c.fallbackTag);
    if (c.expected == nullptr) {
      EXPECT_EQ(got, nullptr) << c.what << ": " << show(got);
    } else {
      // Fatal, because building a WString from a null pointer below is undefined.
      ASSERT_NE(got, nullptr) << c.what;
      EXPECT_EQ(WString(got), dir.joined(c.expected)) << c.what;
    }
  }
}

// For de the directory's name is an exact match and would outrank manual_de-ch.chm, so getting the
// weaker match shows that the directory was passed over.
TEST_F(LocalFileTest, DirectoriesAreNotCompanionFiles) {
  dir_.makeDir("manual_de.chm");
  files({"manual_de-ch.chm"});
  auto man = catalogOf({});
  const WChar* got = find(*man, u"de");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(WString(got), path(u"manual_de-ch.chm"));
}

TEST_F(LocalFileTest, TrailingSeparatorOfTheDirectoryIsDropped) {
  files({"manual_de.chm"});
  auto man = catalogOf({});
  const WString base = dir_.wide();
  // Each spelling must give the same path with a single separator. The backslash has to go on
  // POSIX systems too, where it is an ordinary character and would otherwise name a directory that
  // does not exist.
  for (const WString& directory : {base, base + u"/", base + u"\\"}) {
    const WChar* got = man->findLocalFile(directory.c_str(), u"manual_",
                                          u".chm", nullptr, LangTag(u"de"));
    ASSERT_NE(got, nullptr) << show(directory.c_str());
    EXPECT_EQ(WString(got), path(u"manual_de.chm"));
  }
}

TEST_F(LocalFileTest, MissFallsBackToNullAndKeepsTheEarlierPath) {
  files({"manual_de.chm"});
  auto man = catalogOf({});
  const WChar* first = find(*man, u"de");
  ASSERT_NE(first, nullptr);
  // A copy of the text, since first points at a path the manager keeps: after the miss the pointer
  // is read again and compared with what it said before.
  const WString firstText = first;
  EXPECT_EQ(man->findLocalFile(dir_.wide().c_str(), u"other_", u".chm", nullptr,
                               LangTag(u"de")),
            nullptr);
  EXPECT_EQ(WString(first), firstText);
  // A later hit replaces the path.
  files({"other_de.chm"});
  // The same search that missed above now hits, so the miss was not remembered. From here on first
  // must not be read, as a hit replaces the path behind it.
  const WChar* second = man->findLocalFile(dir_.wide().c_str(), u"other_",
                                           u".chm", nullptr, LangTag(u"de"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WString(second), path(u"other_de.chm"));
}

TEST_F(LocalFileTest, CurrentLanguageThroughTheExports) {
  dir_.writeLang("lang_de.kivLang", langContent(u"de-ch"));
  files({"manual_de.chm", "manual_de-ch.chm", "manual_en-us.chm"});
  // The prefix keeps the catalog to files that begin with lang_, so index 0 is the de-ch file.
  Manager man = createManager(dir_.wide(), u"lang_");
  ASSERT_EQ(kivLangMan_setCurrentLang(man.get(), 0), 1);
  // The export takes the user's locale from the system, but the current language is asked first
  // and already has a hit, so the machine's locale cannot change the result.
  const kivChar* got = kivLangMan_findLocalFile(
      man.get(), K(dir_.wide().c_str()), K(u"manual_"), K(u".chm"), nullptr);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(WString(W(got)), path(u"manual_de.chm"));

  // Nothing found: null, and the earlier result still reads its path.
  EXPECT_EQ(kivLangMan_findLocalFile(man.get(), K(dir_.wide().c_str()),
                                     K(u"nothing_"), K(u".chm"), K(u"fr")),
            nullptr);
  EXPECT_EQ(WString(W(got)), path(u"manual_de.chm"));
}

#if !defined(_WIN32)
// The user's locale comes from the environment on POSIX systems.
class ScopedLocaleEnvironment {
 public:
  // All three variables are cleared before LC_ALL is set, so nothing of the machine's own locale
  // shows through.
  explicit ScopedLocaleEnvironment(const char* value) {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      // Copied, as later changes to the environment may invalidate the pointer from getenv. A null
      // entry records a variable that was unset, which differs from one set to an empty text.
      saved_.push_back(old ? std::make_unique<std::string>(old) : nullptr);
      ::unsetenv(name);
    }
    ::setenv("LC_ALL", value, 1);
  }
  // saved_[i] belongs to kNames[i], since both loops walk the array in the same order. A variable
  // that was unset before is unset again, LC_ALL included.
  ~ScopedLocaleEnvironment() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::unique_ptr<std::string>> saved_;
};

// de_CH.UTF-8 is searched as de-ch, of which manual_de.chm carries a leading part. it_IT.UTF-8
// finds no Italian file, so the fallback fr decides and takes manual_fr-ca.chm. C gives no tag and
// leaves the choice to the fallback tag, then en-us.
TEST_F(LocalFileTest, UserLocaleFromTheEnvironment) {
  files({"manual_de.chm", "manual_de-ch.chm", "manual_fr-ca.chm",
         "manual_en-us.chm"});
  struct Case {
    const char* lcAll;
    const WChar* fallbackTag;
    const WChar* expected;
  };
  const Case cases[] = {
      {"de_CH.UTF-8", nullptr, u"manual_de.chm"},
      {"fr_FR", nullptr, u"manual_fr-ca.chm"},
      {"C", nullptr, u"manual_en-us.chm"},
      {"C", u"de-ch", u"manual_de.chm"},
      {"it_IT.UTF-8", u"fr", u"manual_fr-ca.chm"},
  };
  for (const Case& c : cases) {
    // Stands before the manager is made and until the end of the round, so creation and search
    // both see this locale.
    ScopedLocaleEnvironment locale(c.lcAll);
    // No file begins with none_, so the catalog is empty and no current language goes ahead of the
    // locale.
    Manager man = createManager(dir_.wide(), u"none_");
    const kivChar* got =
        kivLangMan_findLocalFile(man.get(), K(dir_.wide().c_str()),
                                 K(u"manual_"), K(u".chm"), K(c.fallbackTag));
    ASSERT_NE(got, nullptr) << c.lcAll;
    EXPECT_EQ(WString(W(got)), path(c.expected)) << c.lcAll;
  }
}
#endif

}  // namespace
}  // namespace kiv::test
